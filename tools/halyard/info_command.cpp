// halyard info: the properties of a media file on the computer, as KvGetFileInfo reports them,
// and its tags with the exact duration, as KvGetFileTags reads them; for an audiobook (.m4b),
// which KvGetFileInfo does not take, the tags alone.
#include <cstdio>
#include <string>

#include "command.h"
#include "json_text.h"
#include "result_text.h"
#include "tags_text.h"

namespace halyard::tool {
namespace {

// A four-character code of the record (first character in the lowest byte), its four
// characters as they stand, with '?' for any that is not plain printable text; empty for 0.
std::string CodeText(std::uint32_t code) {
  if (code == 0) return {};
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = static_cast<char>((code >> shift) & 0xFFu);
    text.push_back(c >= 0x20 && c < 0x7F && c != '"' && c != '\\' ? c : '?');
  }
  return text;
}

// For reading: "MP3 " shows as MP3.
std::string ShortCode(std::uint32_t code) {
  std::string text = CodeText(code);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string JsonCode(std::uint32_t code) {
  return code == 0 ? "null" : "\"" + ShortCode(code) + "\"";
}

// One object for every file: the tags and the record, each null when its export does not take
// the file, and why the record is missing. The tags stand first, so that a script that takes the
// last "durationMs" of the text finds the record's. Every bit rate is in bit/s.
void PrintJson(const MediaInfo* info, const MediaTags* tags, const std::string& missing) {
  std::printf("{\"tags\": %s,\n \"fileInfo\": ",
              tags != nullptr ? TagsJson(*tags).c_str() : "null");
  if (info == nullptr) {
    std::printf("null, \"fileInfoMissing\": %s}\n", JsonString(missing).c_str());
    return;
  }
  std::printf(
      "{\"fileType\": %s, \"fileSize\": %u, \"durationMs\": %u, \"totalBitsPerSecond\": %u,\n",
      JsonCode(info->fileType).c_str(), info->fileSize, info->durationMs, info->totalBitRate);
  std::printf("  \"hasAudio\": %u, \"hasVideo\": %u, \"sampleRate\": %u, \"channels\": %u,\n",
              info->hasAudio, info->hasVideo, info->sampleRate, info->channels);
  std::printf("  \"audioCodec\": %s, \"isVbr\": %u, \"audioBitsPerSecond\": %u,\n",
              JsonCode(info->audioCodec).c_str(), info->isVbr, info->audioBitRate);
  std::printf(
      "  \"peakAudioBitsPerSecond\": %u, \"audioDuration\": %u, \"width\": %u, \"height\": %u,\n",
      info->maxBitRate, info->audioDuration, info->width, info->height);
  std::printf("  \"videoCodec\": %s, \"videoBitsPerSecond\": %d, \"videoFrameCount\": %u,\n",
              JsonCode(info->videoCodec).c_str(), info->videoBitRate, info->videoFrameCount);
  std::printf("  \"frameRate\": %.17g, \"videoDuration\": %u},\n \"fileInfoMissing\": null}\n",
              info->frameRate, info->videoDuration);
}

void PrintText(const MediaInfo& info) {
  std::printf("file type        %s\n", ShortCode(info.fileType).c_str());
  std::printf("file size        %u bytes\n", info.fileSize);
  std::printf("duration         %u ms\n", info.durationMs);
  if (info.totalBitRate != 0) std::printf("total bit rate   %u bit/s\n", info.totalBitRate);
  if (info.hasAudio != 0) {
    std::printf("audio            %s, %u Hz, %u channel%s, %u bit/s%s\n",
                info.audioCodec != 0 ? ShortCode(info.audioCodec).c_str() : "unknown codec",
                info.sampleRate, info.channels, info.channels == 1 ? "" : "s", info.audioBitRate,
                info.isVbr != 0 ? " average (variable)" : "");
    if (info.isVbr != 0) std::printf("peak bit rate    %u bit/s\n", info.maxBitRate);
    // MP3 gives milliseconds here, MP4 units of the movie time scale.
    std::printf("audio duration   %u\n", info.audioDuration);
  }
  if (info.hasVideo != 0) {
    std::printf("video            %s, %ux%u, %d bit/s\n",
                info.videoCodec != 0 ? ShortCode(info.videoCodec).c_str() : "unknown codec",
                info.width, info.height, info.videoBitRate);
    std::printf("frames           %u at %.3f frame/s\n", info.videoFrameCount, info.frameRate);
    std::printf("video duration   %u\n", info.videoDuration);
  }
}

// True when `path` ends in ".m4b" as Windows reads a name: any case, trailing dots and spaces
// dropped.
bool IsAudiobook(std::string path) {
  while (!path.empty() && (path.back() == '.' || path.back() == ' ')) path.pop_back();
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".m4b";
}

int Info(Args& args) {
  const bool json = args.Flag("--json");
  if (const int status = RefuseUntaken(args)) return status;
  const auto& files = args.Positional();
  if (files.size() != 1) return UsageError("info needs one file");
  if (!IsFile(files[0])) return Fail("no such file: " + files[0]);
  const auto path = ToQo(files[0]);
  MediaInfo info{};
  const int32_t result = KvGetFileInfo(path.c_str(), &info);
  MediaTags tags{};
  tags.structSize = sizeof tags;
  const int32_t tagsResult = KvGetFileTags(path.c_str(), &tags);
  if (result != 1 && (tagsResult != 1 || !IsAudiobook(files[0]))) {
    return FailWithResult(Export::GetFileInfo, result, "inspect " + files[0]);
  }
  // KvGetFileInfo takes the extensions of its first hosts alone, and .m4b is not among them;
  // KvGetFileTags inspects an audiobook as the MP4 it is, so its tags still describe the file.
  const std::string missing =
      result == 1 ? "" : "KvGetFileInfo takes .mp3, .mp4, .m4a and .m4v files and leaves .m4b out";
  if (json) {
    PrintJson(result == 1 ? &info : nullptr, tagsResult == 1 ? &tags : nullptr, missing);
  } else if (result == 1) {
    PrintText(info);
    if (tagsResult == 1) PrintTagsText(tags);
  } else {
    Warn(missing + "; the tags as KvGetFileTags reads them follow");
    PrintTagsText(tags);
  }
  if (tagsResult != 1)
    return FailWithResult(Export::GetFileTags, tagsResult, "read the tags of " + files[0]);
  return 0;
}

}  // namespace

HALYARD_COMMAND(
    info, "info", "info FILE [--json]",
    "inspect a media file (MP3, MP4, M4A, M4V) and print its properties and tags (of an M4B "
    "audiobook, the tags alone)",
    Info);

}  // namespace halyard::tool
