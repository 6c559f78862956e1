#include "ops/signing_check.h"

#include "ops/device_info.h"

namespace halyard::ops {
namespace {

using device::Signature;

// A database that carries hash58 on a device whose model is not known already says Hash58
// there (HintedSignature); a known model that checks none is written plain whatever its header
// holds, as the device reads it.
bool Needed(Signature required) {
  return required == Signature::Hash58;
}

}  // namespace

SigningCheck CheckSigning(Signature required, const device::FirewireGuid& guid,
                          std::span<const std::byte> image) {
  SigningCheck check;
  check.required = required;
  check.carried = signing::CarriesHash58(image);
  check.needed = Needed(required);
  check.guid = guid;
  if (!check.needed) return check;
  const auto parsed = signing::ParseGuid(guid.digits);
  if (!parsed) return check;
  const auto key = signing::DeriveHash58Key(*parsed);
  // A key that does not reproduce the signature the device already accepts is a wrong key.
  if (check.carried && !signing::VerifyHash58(image, key)) return check;
  check.key = key;
  return check;
}

SigningCheck CheckSigning(const DriveRoot& root, std::span<const std::byte> image) {
  return CheckSigning(root, ReadDeviceFiles(root), image);
}

SigningCheck CheckSigning(const DriveRoot& root, const DeviceFiles& files,
                          std::span<const std::byte> image) {
  const Signature required = RequiredSignature(files.merged, image);
  if (!Needed(required)) return CheckSigning(required, {}, image);
  return CheckSigning(required, device::FindFirewireGuid(root, files.sysInfo, files.extended),
                      image);
}

}  // namespace halyard::ops
