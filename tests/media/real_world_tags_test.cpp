// The media files from other projects' test suites (beside the checkout, when present) through
// KvGetFileTags: each one reads or fails cleanly, and where mutagen and ffprobe both report a
// field the export agrees with them. Where the two disagree, or agree against the export, the
// table below says what each one says; a new difference, or one that went away, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "media/tags/tag_text.h"
#include "support/test_data.h"
#include "tags_test.h"

namespace halyard::test::media {
namespace {

// A field where the readers differ. `file` is relative to the media folder; an empty text is a
// text the export does not report.
struct Difference {
  const char* file;
  const char* field;
  const char* mutagen;
  const char* ffprobe;
  const char* exported;
};

// clang-format off
const std::vector<Difference> kDifferences = {
    // A 2.4 tag holding the 2.3 year frame TYER (2004) and no TDRC, and ID3v1 saying 1337:
    // mutagen drops TYER from a 2.4 tag and takes ID3v1's year in its place; ffprobe and the
    // export read TYER, which wins over ID3v1.
    {"mutagen/id3v1v2-combined.mp3", "year", "1337", "2004", "2004"},
};
// clang-format on

bool IsMedia(const std::string& path) {
  for (const char* extension : {".mp3", ".mp4", ".m4a", ".m4b", ".m4v"}) {
    const std::string_view tail(extension);
    if (path.size() >= tail.size() &&
        path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> MediaFiles() {
  std::vector<std::string> files;
  for (const auto& path : RealWorldFiles("media")) {
    if (IsMedia(path)) files.push_back(path);
  }
  return files;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  Bytes bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

#ifndef _WIN32
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c);
  }
  return out;
}
#endif

// path -> reader -> field -> value
using Reports = std::map<std::string, std::map<std::string, std::map<std::string, std::string>>>;

std::optional<Reports> RunOracles(const std::vector<std::string>& files) {
#ifdef _WIN32
  (void)files;
  return std::nullopt;
#else
  const char* python = std::system("/usr/bin/python3 -c 'import mutagen' 2>/dev/null") == 0
                           ? "/usr/bin/python3"
                           : "python3";
  if (std::system((std::string(python) + " -c 'import mutagen' 2>/dev/null").c_str()) != 0 ||
      std::system("ffprobe -version >/dev/null 2>&1") != 0) {
    return std::nullopt;
  }
  std::string command = std::string(python) + " " HALYARD_TEST_SOURCE "/media/tag_oracles.py";
  for (const auto& file : files) {
    std::string quoted = "'";
    for (const char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " " + quoted + "'";
  }
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char chunk[4096];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, count);
  if (::pclose(pipe) != 0) return std::nullopt;
  Reports reports;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); parts.size() < 3 && tab != std::string::npos;
         tab = line.find('\t', start)) {
      parts.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    if (parts.size() != 3) continue;
    reports[Unescape(parts[0])][parts[1]][parts[2]] = Unescape(line.substr(start));
  }
  return reports;
#endif
}

// The export's value of `field` as the oracles write it; empty when it reports none.
std::string Exported(const MediaTags& tags, const std::string& field) {
  const std::map<std::string, const QoChar*> texts = {{"title", tags.title},
                                                      {"artist", tags.artist},
                                                      {"albumArtist", tags.albumArtist},
                                                      {"album", tags.album},
                                                      {"genre", tags.genre},
                                                      {"composer", tags.composer},
                                                      {"comment", tags.comment},
                                                      {"sortTitle", tags.sortTitle},
                                                      {"sortArtist", tags.sortArtist},
                                                      {"sortAlbum", tags.sortAlbum}};
  const std::map<std::string, std::int64_t> numbers = {{"year", tags.year},
                                                       {"trackNumber", tags.trackNumber},
                                                       {"trackCount", tags.trackCount},
                                                       {"discNumber", tags.discNumber},
                                                       {"discCount", tags.discCount},
                                                       {"bpm", tags.bpm},
                                                       {"compilation", tags.compilation}};
  if (const auto text = texts.find(field); text != texts.end()) {
    std::u16string value;
    for (const QoChar* unit = text->second; *unit != 0; ++unit)
      value.push_back(static_cast<char16_t>(*unit));
    return ToUtf8(value);
  }
  const auto number = numbers.find(field);
  return number == numbers.end() ? std::string() : std::to_string(number->second);
}

// A text as a record field holds it.
std::string AsField(const std::string& field, const std::string& value) {
  if (field == "compilation" || field == "year" || field.ends_with("Number") ||
      field.ends_with("Count") || field == "bpm") {
    return value;
  }
  return ToUtf8(halyard::media::CutText(FromUtf8(value)));
}

std::string CppString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X\"\"", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

class RealWorldTags : public TagsTest {};

TEST_F(RealWorldTags, EveryFileReadsOrFailsAsItsInspection) {
  const auto files = MediaFiles();
  if (files.empty()) GTEST_SKIP() << "no real-world media beside the checkout";
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    const auto path = Put(FromUtf8(BaseName(file)), ReadAll(file));
    MediaInfo info{};
    const bool inspects = KvGetFileInfo(reinterpret_cast<const QoChar*>(path.c_str()), &info) == 1;
    const auto tags = TagsAt(path);  // checks that a failure leaves the record alone
    EXPECT_EQ(tags.has_value(), inspects);
    if (!tags) continue;
    EXPECT_EQ(tags->structSize, sizeof(MediaTags));
    EXPECT_LE(tags->compilation, 1u);
    for (const QoChar* field :
         {tags->title, tags->artist, tags->album, tags->genre, tags->comment}) {
      EXPECT_EQ(field[255], 0);
    }
  }
}

TEST_F(RealWorldTags, AgreeWithMutagenAndFfprobe) {
  const auto files = MediaFiles();
  if (files.empty()) GTEST_SKIP() << "no real-world media beside the checkout";
  const auto reports = RunOracles(files);
  if (!reports) GTEST_SKIP() << "mutagen (python3-mutagen) or ffprobe is not installed";
  const std::string mediaRoot = RealWorldPath("media") + "/";
  std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>> found;
  std::size_t agreements = 0;
  for (const auto& file : files) {
    const auto report = reports->find(file);
    if (report == reports->end()) continue;
    const auto tags = TagsOf(FromUtf8(BaseName(file)), ReadAll(file));
    if (!tags) continue;
    const auto& byMutagen = report->second.count("mutagen") ? report->second.at("mutagen")
                                                            : std::map<std::string, std::string>{};
    const auto& byFfprobe = report->second.count("ffprobe") ? report->second.at("ffprobe")
                                                            : std::map<std::string, std::string>{};
    for (const auto& [field, mutagen] : byMutagen) {
      const auto ffprobe = byFfprobe.find(field);
      if (ffprobe == byFfprobe.end()) continue;
      const std::string exported = Exported(*tags, field);
      if (mutagen == ffprobe->second && AsField(field, mutagen) == exported) {
        ++agreements;
        continue;
      }
      found.emplace_back(file.substr(mediaRoot.size()), field, mutagen, ffprobe->second, exported);
    }
  }
  std::string unexpected;
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& [file, field, mutagen, ffprobe, exported] : found) {
    seen.emplace(file, field);
    const auto known =
        std::find_if(kDifferences.begin(), kDifferences.end(),
                     [&](const Difference& d) { return file == d.file && field == d.field; });
    if (known != kDifferences.end() && mutagen == known->mutagen && ffprobe == known->ffprobe &&
        exported == known->exported) {
      continue;
    }
    unexpected += "    {" + CppString(file) + ", " + CppString(field) + ", " + CppString(mutagen) +
                  ", " + CppString(ffprobe) + ", " + CppString(exported) + "},\n";
  }
  std::string gone;
  for (const auto& d : kDifferences) {
    if (seen.count({d.file, d.field}) == 0)
      gone += std::string("    ") + d.file + " " + d.field + "\n";
  }
  EXPECT_EQ(unexpected, "") << "differences not in the table (as its lines):\n" << unexpected;
  EXPECT_EQ(gone, "") << "differences in the table that no longer occur:\n" << gone;
  EXPECT_GT(agreements, 0u);
}

// Right after the size its tag states stand a lone header and more of the tag's frames; further
// on, two bytes of junk and a frame cut short break the stream. Read by hand from the headers,
// 18 whole frames of 1152 samples at 44.1 kHz remain (15 from byte 3343, three from 20062), as
// many as LAME's decoder plays.
TEST_F(RealWorldTags, ExactDurationPastATagThatFallsShortAndDamagedFrames) {
  const std::string file = RealWorldPath("media/musicmetadata/outofbounds.mp3");
  const Bytes bytes = file.empty() ? Bytes{} : ReadAll(file);
  if (bytes.empty()) GTEST_SKIP() << "no real-world media beside the checkout";
  const auto tags = TagsOf(u"outofbounds.mp3", bytes);
  ASSERT_TRUE(tags);
  EXPECT_EQ(tags->durationMs, 470u);
}

}  // namespace
}  // namespace halyard::test::media
