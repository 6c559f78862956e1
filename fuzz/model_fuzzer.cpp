// The database model over any bytes: they parse or are refused, and whatever parses serialises
// back to the same bytes. A tree with a track taken out serialises to a database that parses
// again, and every track's fields and texts read within their records.
#include <cstring>

#include "harness.h"
#include "itdb/database_model.h"
#include "ops/track_details.h"

namespace model = halyard::itdb::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = halyard::fuzz::Input(data, size);
  auto database = model::ParseDatabase(input);
  if (!database) return 0;
  const auto written = model::Serialize(*database);
  if (!written || written->size() != size ||
      (size != 0 && std::memcmp(written->data(), data, size) != 0)) {
    halyard::fuzz::Broken("a parsed database did not serialise back to its own bytes");
  }
  model::Record* tracks = model::TrackList(*database);
  if (tracks == nullptr || tracks->children.empty()) return 0;
  halyard::DriveRoot root;
  if (!root.Assign(u"E:\\")) halyard::fuzz::Broken("a drive root does not fit its buffer");
  for (const model::Record& track : tracks->children) {
    TrackDetails details;
    halyard::ops::FillTrackDetails(track, root, details);
    if (details.title[255] != 0 || details.devicePath[255] != 0) {
      halyard::fuzz::Broken("a listed text is not terminated in its field");
    }
  }
  tracks->children.erase(tracks->children.begin());
  const auto edited = model::Serialize(*database);
  if (!edited || !model::ParseDatabase(*edited)) {
    halyard::fuzz::Broken("a database with a track taken out does not parse again");
  }
  return 0;
}
