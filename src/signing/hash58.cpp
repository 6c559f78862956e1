#include "signing/hash58.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "itdb/layout.h"
#include "signing/aes_sbox.h"

namespace halyard::signing {
namespace {

namespace mhbd = itdb::mhbd;

constexpr std::size_t kHeaderLength = 4;
constexpr std::size_t kDatabaseId = 0x18;
constexpr std::size_t kDatabaseIdSize = 8;
constexpr std::size_t kAfterScheme = 0x32;
constexpr std::size_t kAfterSchemeSize = 20;
constexpr std::size_t kSecondScheme = 0x70;
constexpr std::size_t kSecondSchemeSize = 2;

// The constant the key material is hashed after.
constexpr std::array<std::uint8_t, 18> kSeed = {0x67, 0x23, 0xFE, 0x30, 0x45, 0x33,
                                                0xF8, 0x90, 0x99, 0x21, 0x07, 0xC1,
                                                0xD0, 0x12, 0xB2, 0xA1, 0x07, 0x81};

std::optional<std::uint8_t> HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// The header length the image states, cut to the image; 0 without a database header.
std::size_t HeaderLength(std::span<const std::byte> image) {
  if (image.size() < kHeaderLength + 4) return 0;
  if (std::to_integer<std::uint8_t>(image[0]) != 'm' ||
      std::to_integer<std::uint8_t>(image[1]) != 'h' ||
      std::to_integer<std::uint8_t>(image[2]) != 'b' ||
      std::to_integer<std::uint8_t>(image[3]) != 'd') {
    return 0;
  }
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    length |= std::uint32_t{std::to_integer<std::uint8_t>(image[kHeaderLength + i])} << (8 * i);
  }
  return std::min<std::size_t>(length, image.size());
}

// Zeros `size` bytes at `offset`, as far as they lie inside the first `limit` bytes.
void Clear(std::span<std::byte> bytes, std::size_t offset, std::size_t size, std::size_t limit) {
  if (offset >= limit) return;
  const std::size_t end = std::min(offset + size, limit);
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(end), std::byte{0});
}

Sha1Digest Mac(std::span<const std::byte> prepared, const Hash58Key& key) {
  return HmacSha1(
      key, std::span(reinterpret_cast<const std::uint8_t*>(prepared.data()), prepared.size()));
}

}  // namespace

std::optional<Guid> ParseGuid(std::string_view hex) {
  if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex.remove_prefix(2);
  if (hex.size() != 2 * std::tuple_size_v<Guid>) return std::nullopt;
  Guid guid{};
  for (std::size_t i = 0; i < guid.size(); ++i) {
    const auto high = HexValue(hex[2 * i]);
    const auto low = HexValue(hex[2 * i + 1]);
    if (!high || !low) return std::nullopt;
    guid[i] = static_cast<std::uint8_t>((*high << 4) | *low);
  }
  return guid;
}

std::array<std::uint8_t, 16> Hash58KeyMaterial(const Guid& guid) {
  const ByteTable& s = AesSbox();
  const ByteTable& inverse = AesInverseSbox();
  std::array<std::uint8_t, 16> material{};
  for (std::size_t pair = 0; pair < 4; ++pair) {
    const unsigned a = guid[2 * pair];
    const unsigned b = guid[2 * pair + 1];
    // A zero byte makes the multiple 1, not 0.
    const unsigned multiple = a == 0 || b == 0 ? 1 : std::lcm(a, b);
    const auto high = static_cast<std::uint8_t>(multiple >> 8);
    const auto low = static_cast<std::uint8_t>(multiple & 0xFF);
    material[4 * pair] = s[high];
    material[4 * pair + 1] = inverse[high];
    material[4 * pair + 2] = s[low];
    material[4 * pair + 3] = inverse[low];
  }
  return material;
}

Hash58Key DeriveHash58Key(const Guid& guid) {
  const auto material = Hash58KeyMaterial(guid);
  Sha1 sha;
  sha.Update(kSeed);
  sha.Update(material);
  return sha.Finish();
}

bool HoldsHash58Field(std::span<const std::byte> image) {
  return HeaderLength(image) >= mhbd::kHash58 + mhbd::kHash58Size;
}

bool CarriesHash58(std::span<const std::byte> image) {
  if (!HoldsHash58Field(image)) return false;
  const auto field = image.subspan(mhbd::kHash58, mhbd::kHash58Size);
  return std::any_of(field.begin(), field.end(), [](std::byte b) { return b != std::byte{0}; });
}

std::optional<Sha1Digest> ComputeHash58(std::span<const std::byte> image, const Hash58Key& key) {
  if (!HoldsHash58Field(image)) return std::nullopt;
  std::vector<std::byte> prepared(image.begin(), image.end());
  const std::size_t header = HeaderLength(image);
  Clear(prepared, kDatabaseId, kDatabaseIdSize, header);
  Clear(prepared, kAfterScheme, kAfterSchemeSize, header);
  Clear(prepared, mhbd::kHash58, mhbd::kHash58Size, header);
  return Mac(prepared, key);
}

bool VerifyHash58(std::span<const std::byte> image, const Hash58Key& key) {
  const auto expected = ComputeHash58(image, key);
  if (!expected) return false;
  const auto stored = image.subspan(mhbd::kHash58, mhbd::kHash58Size);
  return std::equal(
      stored.begin(), stored.end(), expected->begin(),
      [](std::byte b, std::uint8_t e) { return std::to_integer<std::uint8_t>(b) == e; });
}

bool SignHash58(std::span<std::byte> image, const Hash58Key& key) {
  if (!HoldsHash58Field(image)) return false;
  const std::size_t header = HeaderLength(image);
  image[mhbd::kHashingScheme] = std::byte{kHash58Scheme & 0xFF};
  image[mhbd::kHashingScheme + 1] = std::byte{kHash58Scheme >> 8};
  // What the device does not check is cleared rather than left stale beside the new signature.
  Clear(image, kAfterScheme, kAfterSchemeSize, header);
  Clear(image, kSecondScheme, kSecondSchemeSize, header);
  Clear(image, mhbd::kHash72, mhbd::kHash72Size, header);
  Clear(image, mhbd::kHashAb, mhbd::kHashAbSize, header);
  const auto mac = ComputeHash58(image, key);
  if (!mac) return false;
  std::transform(mac->begin(), mac->end(), image.begin() + mhbd::kHash58,
                 [](std::uint8_t b) { return std::byte{b}; });
  return true;
}

}  // namespace halyard::signing
