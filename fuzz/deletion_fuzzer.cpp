// The deletion over any bytes as the device's database: it either rewrites the database without
// the track, keeping the old one as the backup, or changes nothing. The media file, which no
// track of a well-formed input names, goes only with a successful rewrite, and stays then only
// when a remaining track may name it (a location that cannot be read, or one naming that file).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "harness.h"

namespace {

char16_t Folded(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// The names of a path between backslashes, each without the trailing dots and spaces that
// Windows drops, upper-cased.
std::vector<std::u16string> Names(const char16_t* path) {
  std::vector<std::u16string> names(1);
  for (; *path != 0; ++path) {
    if (*path == u'\\') {
      names.emplace_back();
    } else {
      names.back() += Folded(*path);
    }
  }
  for (auto& name : names) {
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  }
  return names;
}

// Whether `path` may be another spelling of `media`: equal names, or a name that may be a
// short alias ('~').
bool MayNameFile(const char16_t* path, const char16_t* media) {
  const auto a = Names(path);
  const auto b = Names(media);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && a[i].find(u'~') == std::u16string::npos) return false;
  }
  return true;
}

// Whether the database now on the device may name `media`, as the extended listing reads it: it
// cannot be listed, or a track's path is empty (its location did not read) or names the file.
bool MayBeNamed(const char16_t* root, const char16_t* media) {
  const std::int32_t count = KvListTracks(root, nullptr, 0, nullptr);
  if (count <= 0) return count < 0;
  const auto tracks = std::make_unique<TrackDetails[]>(static_cast<std::size_t>(count));
  tracks[0].structSize = sizeof(TrackDetails);
  const std::int32_t listed = KvListTracks(root, tracks.get(), count, nullptr);
  if (listed != count) return true;
  for (std::int32_t i = 0; i < listed; ++i) {
    const char16_t* path = reinterpret_cast<const char16_t*>(tracks[i].devicePath);
    if (path[0] == 0 || MayNameFile(path, media)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = halyard::fuzz::Device::Instance();
  const auto input = halyard::fuzz::Input(data, size);
  device.PutDatabase(input);
  const std::int32_t id = halyard::fuzz::TrackIdToDelete(input);
  const std::int32_t result = KvDeleteMusicEx(device.Root(), id, device.Media(), nullptr);
  auto expected = halyard::fuzz::ConsistentIds(input);
  if (expected) {
    const auto found = std::find(expected->begin(), expected->end(), id);
    if (found != expected->end()) expected->erase(found);
  }
  halyard::fuzz::CheckRewrite(input, result == QO_DELETE_OK, expected);
  const bool present = device.Exists("iPod_Control/Music/F00/FUZZ.mp3");
  if (result != QO_DELETE_OK && !present) {
    halyard::fuzz::Broken("a failed deletion removed the media file");
  }
  if (result == QO_DELETE_OK && present && !MayBeNamed(device.Root(), device.Media())) {
    halyard::fuzz::Broken("a deletion kept a media file that no remaining track names");
  }
  return 0;
}
