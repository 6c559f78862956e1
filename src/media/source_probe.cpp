#include "media/source_probe.h"

#include <new>

#include "log/log.h"
#include "media/codes.h"
#include "media/extension_code.h"
#include "media/file_tags.h"
#include "media/mp3/mp3_parser.h"
#include "media/mp4/mp4_parser.h"
#include "media/tags/tag_reading.h"
#include "text/cut_text.h"

namespace halyard::media {

namespace {

constexpr std::uint32_t kCodeM4b = FourCc("M4B ", ByteOrder::LittleEndian);

bool IsMp4Family(std::uint32_t code) {
  return code == kCodeMp4 || code == kCodeM4a || code == kCodeM4v || code == kCodeM4b;
}

}  // namespace

bool SourceProbe::Open(const char16_t* path) {
  path_ = path;
  code_ = ExtensionCodeOf(path);
  // Without memory for a parser the file simply does not inspect.
  if (code_ == kCodeMp3) {
    parser_.reset(new (std::nothrow) Mp3Parser());
  } else if (code_ && IsMp4Family(*code_)) {
    parser_.reset(new (std::nothrow) Mp4Parser());
  }
  return File().Open(path);
}

bool SourceProbe::Audiobook() const {
  return code_ == kCodeM4b;
}

bool SourceProbe::Accepted() {
  if (!accepted_) accepted_ = parser_ != nullptr && File().IsOpen() && parser_->Begin() != 0;
  return *accepted_;
}

std::optional<MediaInfo> SourceProbe::Info() {
  if (!code_) {
    log::Format(u"DecMgr::Unknown file name[%s].", path_);
    return std::nullopt;
  }
  if (!Accepted()) return std::nullopt;
  parser_->Complete();
  MediaInfo info{};
  if (parser_->GetInfo(&info) == 0) return std::nullopt;
  // The dispatcher names the type by the extension; an audiobook's record, which it never
  // hands out, stays as the MP4 parser leaves it.
  if (info.fileType == 0 && !Audiobook()) info.fileType = *code_;
  return info;
}

bool SourceProbe::ReadTags(MediaTags& tags) {
  if (!code_ || !Accepted()) return false;
  const bool mp3 = *code_ == kCodeMp3;
  const TagReading reading = mp3 ? ReadMp3Tags(File()) : ReadMp4Tags(File());
  // An MP3 has no video, and its record is needed only for the playing time its tags lack (its
  // walk then runs); an MP4's record is complete once it is accepted.
  std::optional<MediaInfo> info;
  if (!mp3 || !reading.durationMs) {
    info = Info();
    if (!info) return false;
  }
  const Tags& t = reading.tags;
  MediaTags out{};
  out.structSize = tags.structSize;
  out.mediaKind = MediaKind(t.mediaType, Audiobook(), info && info->hasVideo != 0);
  out.durationMs = reading.durationMs ? *reading.durationMs : info->durationMs;
  out.encoderDelay = t.encoderDelay.value_or(0);
  out.encoderPadding = t.encoderPadding.value_or(0);
  out.year = t.year.value_or(0);
  out.trackNumber = t.trackNumber.value_or(0);
  out.trackCount = t.trackCount.value_or(0);
  out.discNumber = t.discNumber.value_or(0);
  out.discCount = t.discCount.value_or(0);
  out.bpm = t.bpm.value_or(0);
  out.compilation = t.compilation.value_or(0);
  CopyCut(out.title, t.title);
  CopyCut(out.artist, t.artist);
  CopyCut(out.albumArtist, t.albumArtist);
  CopyCut(out.album, t.album);
  CopyCut(out.genre, t.genre);
  CopyCut(out.composer, t.composer);
  CopyCut(out.comment, t.comment);
  CopyCut(out.sortTitle, t.sortTitle);
  CopyCut(out.sortArtist, t.sortArtist);
  CopyCut(out.sortAlbum, t.sortAlbum);
  tags = out;
  return true;
}

std::optional<EmbeddedPicture> SourceProbe::ReadPicture(std::size_t limit) {
  if (!code_ || !File().IsOpen()) return std::nullopt;
  if (*code_ == kCodeMp3) return ReadMp3Picture(File(), limit);
  if (IsMp4Family(*code_)) return ReadMp4Picture(File(), limit);
  return std::nullopt;
}

}  // namespace halyard::media
