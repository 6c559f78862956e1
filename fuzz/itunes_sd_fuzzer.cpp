// The iTunesSD reader over any bytes: what it reads names only tracks that are there, and
// written again in the same form it reads back the same (the first form exactly; the second,
// whose paths are UTF-8 and may not decode cleanly, with the same tracks and playlists).
#include <cstdlib>

#include "harness.h"
#include "shuffle/itunes_sd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const auto read = shuffle::ReadItunesSd(fuzz::Input(data, size));
  if (!read) return 0;
  const auto& content = read->content;
  for (const auto& playlist : content.playlists) {
    for (const std::uint32_t place : playlist.tracks) {
      if (place >= content.tracks.size()) fuzz::Broken("a playlist names a missing track");
    }
  }
  if (read->format == shuffle::SdFormat::First && !content.playlists.empty()) {
    fuzz::Broken("playlists in the first form");
  }
  const auto written = shuffle::WriteItunesSd(content, read->format);
  if (!written) {
    if (read->format == shuffle::SdFormat::First) fuzz::Broken("a first form read not written");
    return 0;
  }
  const auto again = shuffle::ReadItunesSd(*written);
  if (!again || again->format != read->format) fuzz::Broken("a written file does not read");
  if (read->format == shuffle::SdFormat::First && again->content != content) {
    fuzz::Broken("the first form does not read back the same");
  }
  if (again->content.tracks.size() != content.tracks.size() ||
      again->content.playlists.size() != content.playlists.size()) {
    fuzz::Broken("tracks or playlists lost in the rewrite");
  }
  return 0;
}
