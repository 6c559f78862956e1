#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "platform/emulated/emulated_platform.h"
#include "support/db_checker.h"
#include "support/library_check.h"

namespace halyard::fuzz {

Device& Device::Instance() {
  static Device device;
  return device;
}

Device::Device() {
  // Log lines would only slow the run down.
  ::setenv("QO_LOG_FILE", "", 1);
  auto& emulation = platform::EmulatedPlatform::Instance();
  source_ = emulation.MountMemoryDrive('C', platform::DriveType::Fixed);
  device_ = emulation.MountMemoryDrive('E', platform::DriveType::Removable);
  for (const char* folder : {"iPod_Control", "iPod_Control/iTunes", "iPod_Control/Music",
                             "iPod_Control/Music/F23", "iPod_Control/Music/F00"}) {
    if (!device_->CreateFolder(folder)) Broken("cannot make the device");
  }
  const std::vector<std::byte> source(4096, std::byte{0x5A});
  if (!source_->Put("source.mp3", source)) Broken("cannot make the source file");
}

void Device::PutDatabase(Bytes database) {
  (void)device_->DeleteFile("iPod_Control/iTunes/iTunesDB.bak");
  if (const auto copies = device_->List("iPod_Control/Music/F23")) {
    std::vector<std::string> names;
    for (const auto* entry : *copies) names.push_back(entry->name);
    for (const auto& name : names) (void)device_->DeleteFile("iPod_Control/Music/F23/" + name);
  }
  const std::byte media[16] = {};
  if (!device_->Put("iPod_Control/iTunes/iTunesDB", database) ||
      !device_->Put("iPod_Control/Music/F00/FUZZ.mp3", media)) {
    Broken("cannot write the input file");
  }
}

std::u16string Device::PutFile(const std::string& name, Bytes bytes) {
  if (!source_->Put(name, bytes)) Broken("cannot write the input file");
  return u"C:\\" + std::u16string(name.begin(), name.end());
}

void Device::PutDeviceFile(const std::string& relative, Bytes bytes) {
  if (!device_->Put(relative, bytes)) Broken("cannot write the input file");
}

void Device::RemoveDeviceFile(const std::string& relative) {
  (void)device_->DeleteFile(relative);
}

std::optional<std::vector<std::byte>> Device::Read(const std::string& relative) const {
  return device_->Get(relative);
}

bool Device::Exists(const std::string& relative) const {
  return device_->Find(relative) != nullptr;
}

std::size_t Device::CopiesInMusicFolder() const {
  const auto copies = device_->List("iPod_Control/Music/F23");
  return copies ? copies->size() : 0;
}

void Broken(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

std::optional<std::vector<std::int32_t>> ConsistentIds(Bytes input) {
  const test::DatabaseCheck check = test::CheckDatabase(input);
  if (!check.Consistent()) return std::nullopt;
  return check.TrackIds();
}

void CheckRewrite(Bytes input, bool succeeded,
                  const std::optional<std::vector<std::int32_t>>& expectedIds) {
  auto& device = Device::Instance();
  const auto database = device.Read("iPod_Control/iTunes/iTunesDB");
  const auto same = [&](const std::optional<std::vector<std::byte>>& bytes) {
    return bytes && bytes->size() == input.size() &&
           std::equal(bytes->begin(), bytes->end(), input.begin());
  };
  if (!succeeded) {
    if (!same(database)) Broken("a failed rewrite changed iTunesDB");
    return;
  }
  if (!same(device.Read("iPod_Control/iTunes/iTunesDB.bak"))) {
    Broken("iTunesDB.bak is not the database as it was before the rewrite");
  }
  if (!database) Broken("a successful rewrite left no iTunesDB");
  if (!expectedIds) return;
  const test::DatabaseCheck check = test::CheckDatabase(*database);
  if (!check.Consistent()) {
    std::fprintf(stderr, "%s", check.Report().c_str());
    Broken("a consistent database was rewritten into an inconsistent one");
  }
  if (check.TrackIds() != *expectedIds) Broken("the rewritten database holds the wrong tracks");
}

std::optional<std::vector<std::int32_t>> ModelIds(Bytes input) {
  const auto database = itdb::model::ParseDatabase(input);
  if (!database) return std::nullopt;
  std::vector<std::int32_t> ids;
  if (const auto* tracks = itdb::model::TrackList(*database)) {
    for (const auto& track : tracks->children) {
      ids.push_back(static_cast<std::int32_t>(track.U32(16).value_or(0)));
    }
  }
  return ids;
}

void CheckModelRewrite(Bytes input, bool succeeded,
                       const std::optional<std::vector<std::int32_t>>& expectedIds) {
  CheckRewrite(input, succeeded, std::nullopt);
  if (!succeeded) return;
  const auto database = Device::Instance().Read("iPod_Control/iTunes/iTunesDB");
  const auto ids = ModelIds(*database);
  if (!ids) Broken("the rewritten database does not read");
  if (expectedIds && *ids != *expectedIds) Broken("the rewritten database holds the wrong tracks");
  if (test::CheckLibrary(input).Consistent()) {
    const test::LibraryCheck check = test::CheckLibrary(*database);
    if (!check.Consistent()) {
      std::fprintf(stderr, "%s", check.Report().c_str());
      Broken("a consistent library was rewritten into an inconsistent one");
    }
  }
}

std::int32_t TrackIdToDelete(Bytes input) {
  // Byte by byte rather than with memcmp, which the fuzzer intercepts at every offset.
  std::vector<std::size_t> tracks;
  const auto is = [&](std::size_t at, char c) { return input[at] == static_cast<std::byte>(c); };
  for (std::size_t at = 0; at + 20 <= input.size(); ++at) {
    if (is(at, 'm') && is(at + 1, 'h') && is(at + 2, 'i') && is(at + 3, 't')) tracks.push_back(at);
  }
  if (tracks.empty()) return 1;
  std::int32_t id = 0;
  std::memcpy(&id, input.data() + tracks[tracks.size() / 2] + 16, sizeof id);
  return id;
}

void InspectMedia(const std::string& name, Bytes input) {
  const std::u16string path = Device::Instance().PutFile(name, input);
  // On the heap, exactly its size, so that a write past it is caught.
  auto record = std::make_unique<MediaInfo>();
  std::memset(record.get(), 0xA5, sizeof(MediaInfo));
  if (KvGetFileInfo(path.c_str(), record.get()) != 0) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(record.get());
  if (std::any_of(bytes, bytes + sizeof(MediaInfo), [](unsigned char b) { return b != 0xA5; })) {
    Broken("a failed inspection changed the record");
  }
}

void CheckEntries(std::int32_t listed, std::int32_t room, const void* entries) {
  if (listed < -1 || listed > room) Broken("the listing filled more records than it was given");
  const auto* entry = static_cast<const TrackEntry*>(entries);
  for (std::int32_t i = 0; i < listed; ++i, ++entry) {
    if (std::find(entry->fileName, entry->fileName + 256, 0) == entry->fileName + 256 ||
        std::find(entry->devicePath, entry->devicePath + 256, 0) == entry->devicePath + 256) {
      Broken("a listed text has no terminator in its field");
    }
  }
}

}  // namespace halyard::fuzz
