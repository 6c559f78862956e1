// The signature that the classics and the nano of the 3rd and 4th generation check over their
// database (hash58): an HMAC-SHA1 of the whole file, keyed by a value derived from the device's
// 64-bit FireWire GUID, stored in the database header. Bytes in, bytes out: nothing here touches
// the OS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "signing/sha1.h"

namespace halyard::signing {

using Guid = std::array<std::uint8_t, 8>;
using Hash58Key = Sha1Digest;

// The value 1 that the header's hashing scheme field holds on a hash58 database.
inline constexpr std::uint16_t kHash58Scheme = 1;

// The GUID that 16 hex digits spell (first two digits the first byte), after an optional "0x";
// none for anything else.
[[nodiscard]] std::optional<Guid> ParseGuid(std::string_view hex);

// The HMAC key that a device with `guid` checks its database with.
[[nodiscard]] Hash58Key DeriveHash58Key(const Guid& guid);

// The 16 bytes the key is hashed from (exposed for checking the derivation step by step).
[[nodiscard]] std::array<std::uint8_t, 16> Hash58KeyMaterial(const Guid& guid);

// True when the header of `image` is long enough to hold the hash58 field.
[[nodiscard]] bool HoldsHash58Field(std::span<const std::byte> image);

// True when the hash58 field of `image` holds anything but zeros.
[[nodiscard]] bool CarriesHash58(std::span<const std::byte> image);

// The signature of `image` as the device recomputes it: over the whole file with the database
// id, the 20 bytes after the scheme field and the signature itself taken as zeros, and the
// scheme as the file holds it. None when the header cannot hold the field.
[[nodiscard]] std::optional<Sha1Digest> ComputeHash58(std::span<const std::byte> image,
                                                      const Hash58Key& key);

// True when the signature stored in `image` is the one `key` gives.
[[nodiscard]] bool VerifyHash58(std::span<const std::byte> image, const Hash58Key& key);

// Signs `image` in place, as the last change to it: the scheme field set to 1, the 20 bytes
// after it zeroed, the other signature areas (and the byte that names the second scheme)
// cleared, then the signature stored. False, with `image` unchanged, when the header cannot
// hold the field.
[[nodiscard]] bool SignHash58(std::span<std::byte> image, const Hash58Key& key);

}  // namespace halyard::signing
