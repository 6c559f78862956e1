// Whether a rewrite of a device's database must carry the hash58 signature, and the key it is
// signed with: the key must reproduce the signature already on the device before anything is
// written, so that a wrong GUID never replaces a database the device accepts with one it refuses.
#pragma once

#include <optional>
#include <span>

#include "device/firewire_guid.h"
#include "device/model_table.h"
#include "ops/device_info.h"
#include "signing/hash58.h"
#include "text/fixed_string.h"

namespace halyard::ops {

struct SigningCheck {
  device::Signature required = device::Signature::Unknown;  // as RequiredSignature says
  bool needed = false;        // the database written must carry hash58
  bool carried = false;       // the database on the device carries a hash58 signature
  device::FirewireGuid guid;  // the key's source (looked up only when needed)
  // The key, when one is found and it reproduces the signature carried (if any).
  std::optional<signing::Hash58Key> key;

  // The result a writer that must sign refuses with when it cannot: 16.
  [[nodiscard]] bool Refused() const { return needed && !key; }
};

// The check for the database `image` on a device needing `required`, keyed by `guid`.
[[nodiscard]] SigningCheck CheckSigning(device::Signature required,
                                        const device::FirewireGuid& guid,
                                        std::span<const std::byte> image);

// The check for the database `image` read from the device at `root`: its required signature as
// RequiredSignature finds it, the GUID looked up only when the database must be signed.
[[nodiscard]] SigningCheck CheckSigning(const DriveRoot& root, std::span<const std::byte> image);

// As above, from what the device's files were read to state.
[[nodiscard]] SigningCheck CheckSigning(const DriveRoot& root, const DeviceFiles& files,
                                        std::span<const std::byte> image);

}  // namespace halyard::ops
