// The basic add's and delete's change to a database, made by the block-copy writers of old and by
// the writers over the database model, side by side on the same bytes: both give the same result,
// the same identifier and the same file. The one place they may part is where the model refuses
// the input: the new writers then refuse it too, whatever the old ones made of it. Two more
// refusals are the new add's own: an album list holding bytes after its items (the old add put the
// new album item after them, where no reader finds it) and a database the model reads in another
// layout than the old walk (a data set whose type does not match the list it holds).
#include <cstring>

#include "harness.h"
#include "itdb/basic_insert.h"
#include "itdb/basic_remove.h"
#include "itdb/database_model.h"
#include "itdb/insert_track.h"
#include "itdb/layout.h"
#include "itdb/remove_track.h"

namespace {

namespace itdb = halyard::itdb;
namespace basic = halyard::itdb::basic;

bool SameBytes(std::span<const std::byte> a, std::span<const std::byte> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

basic::Result Of(itdb::InsertResult result) {
  switch (result) {
    case itdb::InsertResult::Done:
      return basic::Result::Done;
    case itdb::InsertResult::Damaged:
      return basic::Result::Damaged;
    case itdb::InsertResult::NotBuilt:
      return basic::Result::NotBuilt;
  }
  return basic::Result::Damaged;
}

basic::Result Of(itdb::RemoveResult result) {
  switch (result) {
    case itdb::RemoveResult::Done:
      return basic::Result::Done;
    case itdb::RemoveResult::Damaged:
      return basic::Result::Damaged;
    case itdb::RemoveResult::NoMemory:
      return basic::Result::NotBuilt;
  }
  return basic::Result::Damaged;
}

// How the model reads the input, where that decides for the new writers alone.
struct Reading {
  bool reads = false;      // the model reads the input
  bool sameLayout = true;  // as the album list, track list and first playlist data set the old
                           // walk took by their place
  bool albumTail = false;  // an album list with bytes after its items
};

Reading ReadingOf(std::span<const std::byte> input) {
  Reading reading;
  const auto database = itdb::model::ParseDatabase(input);
  if (!database) return reading;
  reading.reads = true;
  const auto& dataSets = database->root.children;
  if (dataSets.size() < 2 || dataSets.size() > 4) return reading;  // both refuse
  const auto holds = [&](std::size_t index, std::uint32_t tag) {
    const auto* list = itdb::model::ListOf(dataSets[index]);
    return list != nullptr && list->tag() == tag;
  };
  std::size_t next = 0;
  if (dataSets.size() == 4) {
    reading.sameLayout = holds(next, itdb::mhla::kTag);
    reading.albumTail = !dataSets[next].tail.empty();
    ++next;
  }
  reading.sameLayout =
      reading.sameLayout && holds(next, itdb::mhlt::kTag) && holds(next + 1, itdb::mhlp::kTag);
  return reading;
}

void CompareInsertion(std::span<const std::byte> input, const Reading& reading) {
  const std::u16string path = u"E:\\iPod_Control\\Music\\F23\\AAAA.mp3";
  itdb::TrackDescription track;
  track.devicePath = path;
  track.title = u"Song";
  track.durationMs = 180000;
  track.fileSize = 4096;
  track.fileType = itdb::file_type::kMp3;
  const itdb::InsertedImage before = itdb::InsertTrack(input, track);
  const basic::Inserted after = basic::InsertTrack(input, track);
  const bool newRefusal = !reading.reads || !reading.sameLayout || reading.albumTail;
  if (newRefusal && Of(before.result) != basic::Result::Damaged) {
    if (after.result != basic::Result::Damaged || after.newId != 0) {
      halyard::fuzz::Broken("the new add took a database the model does not read as the old did");
    }
    return;
  }
  if (Of(before.result) != after.result || before.newId != after.newId) {
    halyard::fuzz::Broken("the two adds gave different results");
  }
  if (after.result == basic::Result::Done && !SameBytes(before.image.bytes(), after.image)) {
    halyard::fuzz::Broken("the two adds wrote different databases");
  }
}

void CompareRemoval(std::span<const std::byte> input, const Reading& reading) {
  const std::int32_t id = halyard::fuzz::TrackIdToDelete(input);
  const itdb::RemovedImage before = itdb::RemoveTrack(input, id);
  const basic::Removed after = basic::RemoveTrack(input, id);
  const bool newRefusal = !reading.reads || !reading.sameLayout;
  if (newRefusal && Of(before.result) != basic::Result::Damaged) {
    if (after.result != basic::Result::Damaged) {
      halyard::fuzz::Broken(
          "the new delete took a database the model does not read as the old did");
    }
    return;
  }
  if (Of(before.result) != after.result) {
    halyard::fuzz::Broken("the two deletes gave different results");
  }
  if (after.result != basic::Result::Done) return;
  if (!SameBytes(before.image.bytes(), after.image)) {
    halyard::fuzz::Broken("the two deletes wrote different databases");
  }
  if (!after.remaining) halyard::fuzz::Broken("a delete gave no model of what it wrote");
  const auto written = itdb::model::Serialize(*after.remaining);
  if (!written || !SameBytes(*written, after.image)) {
    halyard::fuzz::Broken("the delete's model is not the database it wrote");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = halyard::fuzz::Input(data, size);
  const Reading reading = ReadingOf(input);
  CompareInsertion(input, reading);
  CompareRemoval(input, reading);
  return 0;
}
