// The On-The-Go reader over any bytes: its positions fit in the file, and made a playlist of a
// database of three tracks they give a consistent database whose every item names a track.
#include "device_records.h"
#include "itdb/device_record_merge.h"
#include "itdb/on_the_go.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const auto positions = itdb::ReadOnTheGo(fuzz::Input(data, size));
  if (!positions) return 0;
  if (size < 16 || positions->size() * 4 > size - 16) fuzz::Broken("positions beyond the file");
  itdb::model::Database database = fuzz::ThreeTrackDatabase();
  const std::vector<std::vector<std::uint32_t>> lists = {*positions};
  std::uint64_t next = 0;
  if (!itdb::AddOnTheGoPlaylists(
          database, lists, [&] { return ++next; }, 0)) {
    fuzz::Broken("no playlist list in a database that has two");
  }
  // The checker finds an item naming no track inconsistent.
  (void)fuzz::CheckedImage(database);
  return 0;
}
