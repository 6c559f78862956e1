// What the fuzz targets of the device's own record files share: a small database of three tracks
// and two playlist data sets, parsed once, for the readers' results to be merged into.
#pragma once

#include "harness.h"
#include "itdb/database_model.h"
#include "support/db_builder.h"
#include "support/db_checker.h"

namespace halyard::fuzz {

inline const itdb::model::Database& ThreeTrackDatabase() {
  static const itdb::model::Database database = [] {
    test::DatabaseShape shape;
    shape.tracks = test::SimpleTracks(3, 40);
    shape.tracks[1].headerLength = 0x9C;  // a header of the first era, without skip counts
    shape.playlists = {{u"On-The-Go 9", {41}}};
    auto parsed = itdb::model::ParseDatabase(test::BuildDatabase(shape).bytes);
    if (!parsed) Broken("the fixed database does not parse");
    return std::move(*parsed);
  }();
  return database;
}

// The merged database serialises to one the independent checker finds consistent.
inline std::vector<std::byte> CheckedImage(const itdb::model::Database& database) {
  const auto image = itdb::model::Serialize(database);
  if (!image) Broken("a merged database does not serialise");
  if (!test::CheckDatabase(*image).Consistent()) Broken("a merged database is not consistent");
  return *image;
}

}  // namespace halyard::fuzz
