#include "writable_text.h"

namespace halyard::tool {

const char* SignatureName(uint32_t signature) {
  switch (signature) {
    case QO_SIGNATURE_NONE:
      return "none";
    case QO_SIGNATURE_HASH58:
      return "hash58";
    case QO_SIGNATURE_HASH72:
      return "hash72";
    case QO_SIGNATURE_HASH_AB:
      return "hashAB";
    case QO_SIGNATURE_SHUFFLE:
      return "iTunesSD";
    case QO_SIGNATURE_UNKNOWN:
      return "unknown";
    default:
      return "?";
  }
}

std::string WhyNotWritable(const DeviceInfo& info) {
  switch (info.notWritableReason) {
    case QO_RESULT_COPY_FAILED:
      return "the volume is read-only";
    case QO_RESULT_NOT_READ:
      return "the database is missing or could not be read";
    case QO_RESULT_DAMAGED:
      return "the database is damaged";
    case QO_RESULT_KEY_UNKNOWN:
      return "the device's signing key is unknown (no FireWire GUID found, or the one found does "
             "not reproduce the signature on the device)";
    case QO_RESULT_UNSUPPORTED:
      return info.signature == QO_SIGNATURE_SHUFFLE
                 ? "a shuffle plays from iTunesSD, which the library does not write"
                 : std::string("the device needs a database signature (") +
                       SignatureName(info.signature) + ") that the library does not write";
    default:
      return "reason " + std::to_string(info.notWritableReason);
  }
}

}  // namespace halyard::tool
