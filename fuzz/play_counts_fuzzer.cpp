// The Play Counts reader over any bytes: what it reads fits in the file, and merged into a
// database of three tracks it changes fields inside their headers only (the database keeps its
// size) and leaves it consistent.
#include "device_records.h"
#include "itdb/device_record_merge.h"
#include "itdb/play_counts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const auto entries = itdb::ReadPlayCounts(fuzz::Input(data, size));
  if (!entries) return 0;
  if (size < 0x60 || entries->size() * 12 > size - 16) fuzz::Broken("entries beyond the file");
  itdb::model::Database database = fuzz::ThreeTrackDatabase();
  const std::size_t before = fuzz::CheckedImage(database).size();
  const bool merged = itdb::MergePlayCounts(database, *entries);
  if (merged != (entries->size() == 3)) fuzz::Broken("merged entries not one per track");
  if (fuzz::CheckedImage(database).size() != before) fuzz::Broken("the merge changed a size");
  return 0;
}
