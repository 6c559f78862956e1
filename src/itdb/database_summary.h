// What a database says about itself and the device it was written for: its version, the hints
// its header carries about the signature the device needs, its layout (the data sets in file
// order, the track and playlist counts), and whether it is intact, whatever the number, types
// and order of its data sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "itdb/byte_view.h"

namespace halyard::itdb {

// The signature fields of the database header, as desktop software fills them for devices that
// need one (a field that the header is too short to hold reads as absent).
struct SignatureFields {
  std::uint16_t hashingScheme = 0;  // 0 none, 1 hash58 (with hash72 beside it), 2 hash72, 3 hashAB
  bool hash58 = false;              // the field holds anything but zeros
  bool hash72 = false;
  bool hashAb = false;
};

inline constexpr std::size_t kMaxListedDataSets = 16;

struct DatabaseSummary {
  bool header = false;             // the image starts with a database header
  std::uint32_t version = 0;       // the header's version number
  std::uint32_t dataSetCount = 0;  // as the header states it (a negative count reads as 0)
  // Types of the data sets in file order, as far as the walk reached (at most 16).
  std::array<std::uint32_t, kMaxListedDataSets> dataSetTypes{};
  std::uint32_t trackCount = 0;     // of the first track list (type 1)
  std::uint32_t playlistCount = 0;  // of the first playlist data set of type 2, master included
  SignatureFields signature;
  // True when the database model reads the image (see database_model.h): then the extended
  // writer rewrites it. The layout above then comes from the model; for a damaged image it is
  // what the header and the chain of data sets state, as far as they lie inside the file.
  bool intact = false;
};

// The signature fields of the header at the start of `image`; all absent when it has none.
[[nodiscard]] SignatureFields ReadSignatureFields(const ByteView& image);

// The summary of `image`; never reads outside it.
[[nodiscard]] DatabaseSummary SummariseDatabase(const ByteView& image);

}  // namespace halyard::itdb
