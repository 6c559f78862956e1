#include <cstring>

#include "device/device.h"
#include "device/device_files.h"
#include "device/device_identity.h"
#include "device/device_paths.h"
#include "device/firewire_guid.h"
#include "device/identify_device.h"
#include "device/model_table.h"
#include "log/log.h"
#include "ops/device_database.h"
#include "ops/device_info.h"
#include "ops/load_database.h"
#include "ops/signing_check.h"
#include "text/cut_text.h"

namespace halyard::ops {
namespace {

using device::Signature;

constexpr std::uint32_t kHashingSchemeHash58 = 1;  // the desktop software fills hash72 beside it
constexpr std::uint32_t kHashingSchemeHash72 = 2;
constexpr std::uint32_t kHashingSchemeHashAb = 3;

// Whether KvAddTrack and KvDeleteTrack would rewrite the database, and if not the result they
// would give, in the order they check: read (6), not damaged (11), nothing the library does not
// write (8), the signing key found and agreeing (16). An unknown signature does not stop them:
// most devices without SysInfo are older models that read a plain database.
std::uint32_t NotWritableReason(bool read, bool intact, const SigningCheck& signing) {
  if (!read) return QO_RESULT_NOT_READ;
  if (!intact) return QO_RESULT_DAMAGED;
  if (NeedsWhatIsNotWritten(signing.required)) return QO_RESULT_UNSUPPORTED;
  if (signing.Refused()) return QO_RESULT_KEY_UNKNOWN;
  return QO_RESULT_OK;
}

// What the device's files say it needs, else the header's hints (when there is a header).
Signature SignatureOf(const device::Identified& device, const itdb::SignatureFields* header) {
  if (device.signature) return *device.signature;
  if (header != nullptr) return HintedSignature(*header);
  return Signature::Unknown;
}

void Describe(const DriveRoot& root, DeviceInfo& out) {
  const auto identity = ReadDeviceIdentity(root);

  DevicePath databasePath;
  itdb::DatabaseSummary summary;
  itdb::Buffer image;
  if (device::BuildDatabasePath(root, databasePath)) image = LoadDatabase(databasePath.c_str());
  const bool read = !image.empty();
  if (read) summary = itdb::SummariseDatabase(itdb::ByteView(image.bytes()));
  // The summary reads the database with the model the writers load it with: they refuse it as
  // damaged exactly when this is false.
  const bool intact = read && summary.intact;

  const auto described = device::IdentifyDevice(identity);
  const Signature signature = SignatureOf(described, read ? &summary.signature : nullptr);
  out.family = static_cast<std::uint32_t>(described.family);
  out.generation = described.generation;
  CopyCutAscii(out.modelName, described.name);

  out.signature = static_cast<std::uint32_t>(signature);
  out.databaseVersion = summary.version;
  out.dataSetCount = summary.dataSetCount;
  for (std::size_t i = 0; i < itdb::kMaxListedDataSets; ++i) {
    out.dataSetTypes[i] = summary.dataSetTypes[i];
  }
  out.trackCount = summary.trackCount;
  out.playlistCount = summary.playlistCount;
  // The GUID is shown whatever the device needs: it is the key a signature would be made with.
  const device::FirewireGuid guid = device::FindFirewireGuid(root);
  out.notWritableReason =
      NotWritableReason(read, intact, CheckSigning(signature, guid, image.bytes()));
  // Once the writers' own checks pass, a volume that takes no writes fails their copy (3).
  if (out.notWritableReason == QO_RESULT_OK && device::IsReadOnlyVolume(root)) {
    out.notWritableReason = QO_RESULT_COPY_FAILED;
  }
  out.writable = out.notWritableReason == QO_RESULT_OK ? 1 : 0;
  out.musicFolderCount = device::CountMusicFolders(root);
  out.supportsVideo = described.video ? 1 : 0;
  const DeviceSpace space = device::QuerySpace(root.c_str());
  out.totalMb = space.totalMb;
  out.freeMb = space.freeMb;
  CopyCut(out.root, root.view());
  CopyCutAscii(out.modelNumber, identity.modelNumber);
  CopyCutAscii(out.serialNumber, identity.serialNumber);
  CopyCutAscii(out.firewireGuid, guid.digits);
  CopyCutAscii(out.firmwareVersion, identity.firmwareVersion);
}

}  // namespace

DeviceFiles ReadDeviceFiles(const DriveRoot& root) {
  DeviceFiles files;
  files.sysInfo = device::ReadSysInfo(
      device::ReadDeviceFile(root, device::kSysInfoTail, device::kSysInfoLimit));
  files.extended = device::ReadSysInfoExtended(
      device::ReadDeviceFile(root, device::kSysInfoExtendedTail, device::kSysInfoExtendedLimit));
  files.merged = device::MergeIdentity(files.sysInfo, files.extended);
  return files;
}

device::DeviceIdentity ReadDeviceIdentity(const DriveRoot& root) {
  return ReadDeviceFiles(root).merged;
}

Signature RequiredSignature(const DriveRoot& root, std::span<const std::byte> image) {
  return RequiredSignature(ReadDeviceIdentity(root), image);
}

Signature RequiredSignature(const device::DeviceIdentity& identity,
                            std::span<const std::byte> image) {
  const auto header = itdb::ReadSignatureFields(itdb::ByteView(image));
  return SignatureOf(device::IdentifyDevice(identity), image.empty() ? nullptr : &header);
}

bool MayPlayVideo(const device::DeviceIdentity& identity) {
  const auto described = device::IdentifyDevice(identity);
  return described.family == device::Family::Unknown || described.video;
}

Signature HintedSignature(const itdb::SignatureFields& fields) {
  if (fields.hashingScheme == kHashingSchemeHashAb || fields.hashAb) return Signature::HashAb;
  if (fields.hashingScheme == kHashingSchemeHash72) return Signature::Hash72;
  if (fields.hashingScheme == kHashingSchemeHash58) {
    // Desktop software fills both fields for the devices that check hash58; a header with only
    // hash72 filled was written for one that checks hash72.
    return fields.hash58 || !fields.hash72 ? Signature::Hash58 : Signature::Hash72;
  }
  if (fields.hash58) return Signature::Hash58;
  if (fields.hash72) return Signature::Hash72;
  return Signature::Unknown;
}

std::int32_t GetDeviceInfo(const char16_t* drive, DeviceInfo* info) {
  log::Text(u"In the function of KvGetDeviceInfo.\r");
  // A drive longer than a drive root is a bad argument, as for the other extended exports.
  if (info == nullptr || info->structSize != sizeof(DeviceInfo) ||
      Length16(drive) > DriveRoot::kCapacity) {
    log::Text(u"KvGetDeviceInfo error: bad argument.\r");
    return QO_RESULT_BAD_ARGUMENT;
  }
  const auto root = DeviceRoot(drive);
  if (!root) {
    log::Text(u"KvGetDeviceInfo error: no device.\r");
    return QO_RESULT_NO_DEVICE;
  }
  DeviceInfo out;
  std::memset(&out, 0, sizeof(out));
  out.structSize = sizeof(DeviceInfo);
  Describe(*root, out);
  std::memcpy(info, &out, sizeof(out));
  return QO_RESULT_OK;
}

}  // namespace halyard::ops
