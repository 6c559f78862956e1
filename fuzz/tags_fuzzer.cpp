// The tag readers over any bytes: the first byte picks the container ('4' MP4, anything else
// MP3), the rest is the file. The readers run on the file directly, so that a tag is read
// whether or not a valid stream follows it, then the export runs as a host calls it.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Qo_Halyard.h"
#include "harness.h"
#include "media/file_ex.h"
#include "media/tags/id3v2.h"
#include "media/tags/tag_reading.h"

namespace {

using halyard::fuzz::Broken;

bool CutBetweenCharacters(std::u16string_view text) {
  return text.size() <= halyard::media::kTagTextUnits &&
         (text.empty() || text.back() < 0xD800 || text.back() > 0xDBFF);
}

void CheckTags(const halyard::media::Tags& tags) {
  for (const auto* text :
       {&tags.title, &tags.artist, &tags.albumArtist, &tags.album, &tags.genre, &tags.composer,
        &tags.comment, &tags.sortTitle, &tags.sortArtist, &tags.sortAlbum}) {
    if (!CutBetweenCharacters(*text)) Broken("a tag text is longer than a field or cut in a pair");
  }
  if (tags.compilation && *tags.compilation > 1) Broken("compilation is neither 0 nor 1");
}

void CheckExport(const std::u16string& path) {
  // On the heap, exactly its size, so that a write past it is caught.
  auto tags = std::make_unique<MediaTags>();
  std::memset(tags.get(), 0xA5, sizeof(MediaTags));
  tags->structSize = sizeof(MediaTags);
  const MediaTags before = *tags;
  const std::int32_t result =
      KvGetFileTags(reinterpret_cast<const QoChar*>(path.c_str()), tags.get());
  if (result == 0) {
    if (std::memcmp(tags.get(), &before, sizeof(MediaTags)) != 0) {
      Broken("a failed call changed the record");
    }
    return;
  }
  if (result != 1) Broken("KvGetFileTags returned neither 0 nor 1");
  if (tags->structSize != sizeof(MediaTags) || tags->compilation > 1) {
    Broken("the record's size or compilation flag is wrong");
  }
  for (const QoChar* field :
       {tags->title, tags->artist, tags->albumArtist, tags->album, tags->genre, tags->composer,
        tags->comment, tags->sortTitle, tags->sortArtist, tags->sortAlbum}) {
    const QoChar* end = std::find(field, field + 256, QoChar{0});
    if (end == field + 256) Broken("a text has no terminator in its field");
    if (!std::all_of(end, field + 256, [](QoChar unit) { return unit == 0; })) {
      Broken("a text field holds bytes after its terminator");
    }
    if (!CutBetweenCharacters(std::u16string(field, end))) Broken("a text is cut in a pair");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool mp4 = data[0] == '4';
  const auto input = halyard::fuzz::Input(data + 1, size - 1);
  if (!mp4) {
    halyard::media::Tags tags;
    halyard::media::ReadId3v2(input, tags);
    CheckTags(tags);
  }
  const std::u16string path =
      halyard::fuzz::Device::Instance().PutFile(mp4 ? "tags.m4a" : "tags.mp3", input);
  {
    halyard::media::FileEx file;
    if (file.Open(path.c_str())) {
      const auto reading =
          mp4 ? halyard::media::ReadMp4Tags(file) : halyard::media::ReadMp3Tags(file);
      CheckTags(reading.tags);
    }
  }
  CheckExport(path);
  return 0;
}
