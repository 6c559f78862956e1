#include "itunes_sd_paths.h"

#include <cstdint>
#include <utility>

#include "command.h"

namespace halyard::tool {
namespace {

constexpr std::size_t kFirstEntrySize = 558;
constexpr std::size_t kFirstPathAt = 0x21;
constexpr std::size_t kFirstPathUnits = 261;
constexpr std::size_t kSecondTrackSize = 0x174;
constexpr std::size_t kSecondPathAt = 0x18;
constexpr std::size_t kSecondPathBytes = 256;

// Reads that answer none past the end of the file.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  [[nodiscard]] bool Holds(std::uint64_t at, std::uint64_t length) const {
    return at <= bytes_.size() && length <= bytes_.size() - at;
  }
  [[nodiscard]] std::optional<std::uint32_t> Be24(std::uint64_t at) const {
    if (!Holds(at, 3)) return std::nullopt;
    return Byte(at) << 16 | Byte(at + 1) << 8 | Byte(at + 2);
  }
  [[nodiscard]] std::optional<std::uint32_t> Le32(std::uint64_t at) const {
    if (!Holds(at, 4)) return std::nullopt;
    return Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | Byte(at + 3) << 24;
  }
  [[nodiscard]] std::uint32_t Byte(std::uint64_t at) const {
    return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at)]);
  }
  // Empty past the end; cut at the end.
  [[nodiscard]] std::string_view Sub(std::uint64_t at, std::uint64_t length) const {
    if (at > bytes_.size()) return {};
    return bytes_.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
  }

 private:
  std::string_view bytes_;
};

std::optional<std::vector<std::string>> FirstForm(const Bytes& file) {
  const auto count = file.Be24(0);
  const auto headerLength = file.Be24(6);
  if (!count || !headerLength || !file.Holds(*headerLength, *count * kFirstEntrySize)) {
    return std::nullopt;
  }
  std::vector<std::string> paths;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::uint64_t entry = *headerLength + i * kFirstEntrySize;
    std::basic_string<QoChar> units;
    for (std::size_t unit = 0; unit < kFirstPathUnits; ++unit) {
      const std::uint64_t at = entry + kFirstPathAt + 2 * unit;
      const auto value = static_cast<QoChar>(file.Byte(at) | file.Byte(at + 1) << 8);
      if (value == 0) break;
      units.push_back(value);
    }
    paths.push_back(FromQo(units.c_str()));
  }
  return paths;
}

std::optional<std::vector<std::string>> SecondForm(const Bytes& file) {
  const auto count = file.Le32(0x0C);
  const auto trackList = file.Le32(0x24);
  if (!count || !trackList) return std::nullopt;
  std::vector<std::string> paths;
  if (*count == 0) return paths;
  if (file.Sub(*trackList, 4) != "hths" || !file.Holds(*trackList + 0x14, 4ull * *count)) {
    return std::nullopt;
  }
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::uint64_t track = *file.Le32(*trackList + 0x14 + 4 * i);
    if (!file.Holds(track, kSecondTrackSize) || file.Sub(track, 4) != "rths") return std::nullopt;
    const std::string_view field = file.Sub(track + kSecondPathAt, kSecondPathBytes);
    paths.emplace_back(field.substr(0, field.find('\0')));
  }
  return paths;
}

}  // namespace

std::optional<ItunesSdListing> ItunesSdPaths(std::string_view bytes) {
  const Bytes file(bytes);
  const bool second = file.Sub(0, 4) == "bdhs";
  if (!second) {
    const auto version = file.Be24(3);
    if (version != 0x010800u && version != 0x010600u) return std::nullopt;
  }
  auto paths = second ? SecondForm(file) : FirstForm(file);
  if (!paths) return std::nullopt;
  return ItunesSdListing{second ? 2 : 1, std::move(*paths)};
}

}  // namespace halyard::tool
