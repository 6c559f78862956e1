#include "signing/sha1.h"

#include <algorithm>
#include <bit>

namespace halyard::signing {
namespace {

constexpr std::size_t kBlockSize = 64;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace

Sha1::Sha1() : state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

void Sha1::Compress(const std::uint8_t* block) {
  std::array<std::uint32_t, 80> w{};
  for (std::size_t t = 0; t < 16; ++t) w[t] = BigEndian32(block + 4 * t);
  for (std::size_t t = 16; t < 80; ++t) {
    w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  }
  std::uint32_t a = state_[0];
  std::uint32_t b = state_[1];
  std::uint32_t c = state_[2];
  std::uint32_t d = state_[3];
  std::uint32_t e = state_[4];
  for (std::size_t t = 0; t < 80; ++t) {
    std::uint32_t f = 0;
    std::uint32_t k = 0;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const std::uint32_t next = std::rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void Sha1::Update(std::span<const std::uint8_t> data) {
  totalBytes_ += data.size();
  while (!data.empty()) {
    if (filled_ == 0 && data.size() >= kBlockSize) {
      Compress(data.data());
      data = data.subspan(kBlockSize);
      continue;
    }
    const std::size_t take = std::min(kBlockSize - filled_, data.size());
    std::copy_n(data.begin(), take, block_.begin() + static_cast<std::ptrdiff_t>(filled_));
    filled_ += take;
    data = data.subspan(take);
    if (filled_ == kBlockSize) {
      Compress(block_.data());
      filled_ = 0;
    }
  }
}

Sha1Digest Sha1::Finish() {
  const std::uint64_t bits = totalBytes_ * 8;
  // The padding: a one bit, zeros up to 56 bytes into a block, the message length in bits.
  block_[filled_++] = 0x80;
  if (filled_ > kBlockSize - 8) {
    std::fill(block_.begin() + static_cast<std::ptrdiff_t>(filled_), block_.end(), 0);
    Compress(block_.data());
    filled_ = 0;
  }
  std::fill(block_.begin() + static_cast<std::ptrdiff_t>(filled_), block_.end() - 8, 0);
  for (std::size_t i = 0; i < 8; ++i) {
    block_[kBlockSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  Compress(block_.data());
  Sha1Digest digest{};
  for (std::size_t i = 0; i < 5; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    }
  }
  return digest;
}

Sha1Digest Sha1Of(std::span<const std::uint8_t> data) {
  Sha1 sha;
  sha.Update(data);
  return sha.Finish();
}

Sha1Digest HmacSha1(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  std::array<std::uint8_t, kBlockSize> block{};
  if (key.size() > kBlockSize) {
    const Sha1Digest hashed = Sha1Of(key);
    std::copy(hashed.begin(), hashed.end(), block.begin());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }
  std::array<std::uint8_t, kBlockSize> pad{};
  for (std::size_t i = 0; i < kBlockSize; ++i) pad[i] = block[i] ^ 0x36;
  Sha1 inner;
  inner.Update(pad);
  inner.Update(message);
  const Sha1Digest innerDigest = inner.Finish();
  for (std::size_t i = 0; i < kBlockSize; ++i) pad[i] = block[i] ^ 0x5C;
  Sha1 outer;
  outer.Update(pad);
  outer.Update(innerDigest);
  return outer.Finish();
}

}  // namespace halyard::signing
