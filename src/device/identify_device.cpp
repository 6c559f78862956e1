#include "device/identify_device.h"

namespace halyard::device {

Identified IdentifyDevice(const DeviceIdentity& identity) {
  Identified out;
  if (const Model* model = FindModel(identity.modelNumber)) {
    out.family = model->family;
    out.generation = model->generation;
    out.name = ModelName(*model);
  } else if (identity.familyId) {
    if (const Kind* kind = FindKind(*identity.familyId, identity.updaterFamilyId.value_or(0))) {
      out.family = kind->family;
      out.generation = kind->generation;
      out.name = KindName(*kind);
    }
  }

  std::optional<Needs> needs;
  if (out.family != Family::Unknown) needs = NeedsOf(out.family, out.generation);
  if (needs && needs->signature == Signature::Unknown) needs.reset();
  const bool keepsTable =
      needs && (needs->signature == Signature::Shuffle || needs->compressedDatabase);
  const auto stated = identity.dbVersion ? SignatureOfDbVersion(*identity.dbVersion) : std::nullopt;
  if (stated && !keepsTable) {
    out.signature = stated;
  } else if (needs) {
    out.signature = needs->signature;
  }
  out.video = identity.playsVideo.value_or(needs && needs->video);
  return out;
}

}  // namespace halyard::device
