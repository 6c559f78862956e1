// SHA-1 (FIPS 180-4) and HMAC-SHA1 (RFC 2104), the hashes the device's database signature is
// built from. Nothing here touches the OS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard::signing {

inline constexpr std::size_t kSha1Size = 20;
using Sha1Digest = std::array<std::uint8_t, kSha1Size>;

// A running SHA-1: Update with the message in any number of pieces, then Finish once.
class Sha1 {
 public:
  Sha1();
  void Update(std::span<const std::uint8_t> data);
  [[nodiscard]] Sha1Digest Finish();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 5> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t filled_ = 0;  // bytes waiting in block_
  std::uint64_t totalBytes_ = 0;
};

[[nodiscard]] Sha1Digest Sha1Of(std::span<const std::uint8_t> data);

// HMAC-SHA1 of `message` under `key` (a key longer than a block is hashed first, as RFC 2104
// says).
[[nodiscard]] Sha1Digest HmacSha1(std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> message);

}  // namespace halyard::signing
