#include "signing/aes_sbox.h"

#include <bit>

namespace halyard::signing {
namespace {

constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  while (b != 0) {
    if ((b & 1) != 0) product ^= a;
    // a times x, reduced by the field's polynomial 0x11B.
    a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1B : 0));
    b >>= 1;
  }
  return product;
}

// a^254, which is a's inverse in the field (and 0 for 0).
constexpr std::uint8_t Inverse(std::uint8_t a) {
  std::uint8_t result = 1;
  std::uint8_t power = a;
  for (unsigned exponent = 254; exponent != 0; exponent >>= 1) {
    if ((exponent & 1) != 0) result = Multiply(result, power);
    power = Multiply(power, power);
  }
  return result;
}

constexpr std::uint8_t Affine(std::uint8_t b) {
  return static_cast<std::uint8_t>(b ^ std::rotl(b, 1) ^ std::rotl(b, 2) ^ std::rotl(b, 3) ^
                                   std::rotl(b, 4) ^ 0x63);
}

struct Tables {
  ByteTable forward{};
  ByteTable inverse{};
};

constexpr Tables Generate() {
  Tables tables;
  for (unsigned x = 0; x < 256; ++x) {
    const auto s = Affine(Inverse(static_cast<std::uint8_t>(x)));
    tables.forward[x] = s;
    tables.inverse[s] = static_cast<std::uint8_t>(x);
  }
  return tables;
}

constexpr Tables kTables = Generate();

}  // namespace

const ByteTable& AesSbox() {
  return kTables.forward;
}

const ByteTable& AesInverseSbox() {
  return kTables.inverse;
}

}  // namespace halyard::signing
