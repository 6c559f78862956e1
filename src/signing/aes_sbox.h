// The AES substitution box and its inverse, generated from their definition (the inverse in
// GF(2^8) modulo x^8+x^4+x^3+x+1, then the affine map) rather than typed in.
#pragma once

#include <array>
#include <cstdint>

namespace halyard::signing {

using ByteTable = std::array<std::uint8_t, 256>;

[[nodiscard]] const ByteTable& AesSbox();
[[nodiscard]] const ByteTable& AesInverseSbox();

}  // namespace halyard::signing
