// What every fuzz target shares: a removable drive E: holding a device and a fixed drive C:
// holding a source file, both drives held in memory by the emulated platform, mounted once per
// process. Each input is put there as a file before the library reads it, and the library reads
// and writes it through the same platform operations as on any other drive, so it sees it
// exactly as it would on a device, without a system call per step.
//
// The checks below are promises the library makes about any input; a broken one aborts, so that
// libFuzzer keeps the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/emulated/memory_volume.h"

namespace halyard::fuzz {

using Bytes = std::span<const std::byte>;

inline Bytes Input(const std::uint8_t* data, std::size_t size) {
  return std::as_bytes(std::span(data, size));
}

class Device {
 public:
  static Device& Instance();

  const char16_t* Root() const { return u"E:\\"; }
  // A 4 KiB source file on C:, for the add operation.
  const char16_t* Source() const { return u"C:\\source.mp3"; }
  // A media file on the device that no database names, for the deletion.
  const char16_t* Media() const { return u"E:\\iPod_Control\\Music\\F00\\FUZZ.mp3"; }

  // Makes the device hold `database` as iTunesDB and nothing else: no backup, an empty F23
  // folder, and the file Media().
  void PutDatabase(Bytes database);
  // Writes `bytes` into the root of C: under `name` and returns its Windows path.
  std::u16string PutFile(const std::string& name, Bytes bytes);
  // Writes a device file by its path below the root ("iPod_Control/Artwork/ArtworkDB"), or
  // removes it.
  void PutDeviceFile(const std::string& relative, Bytes bytes);
  void RemoveDeviceFile(const std::string& relative);

  // A device file by its path below the root ("iPod_Control/iTunes/iTunesDB"); none if missing.
  std::optional<std::vector<std::byte>> Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // How many files the F23 folder holds.
  std::size_t CopiesInMusicFolder() const;

 private:
  Device();
  std::shared_ptr<platform::MemoryVolume> source_;  // C:
  std::shared_ptr<platform::MemoryVolume> device_;  // E:
};

// Aborts with `what` on stderr.
[[noreturn]] void Broken(const char* what);

// The promises of a database rewrite (insertion or deletion) that was given `input` as the
// device's database. Succeeded: the previous database is kept as iTunesDB.bak, and an input that
// the independent checker finds consistent gives a consistent database holding `expectedIds`
// (when given) in that order. Failed: iTunesDB is still `input`.
void CheckRewrite(Bytes input, bool succeeded,
                  const std::optional<std::vector<std::int32_t>>& expectedIds);

// The promises of the metadata writer's rewrite, on any database the model reads: succeeded,
// the previous database is iTunesDB.bak and the new one reads, holding `expectedIds` in order,
// and is consistent by the independent library check when `input` was; failed, iTunesDB is
// still `input`. (The independent checker knows only the first writers'
// layouts, in which every later string record of the master playlist is a sort index.)
void CheckModelRewrite(Bytes input, bool succeeded,
                       const std::optional<std::vector<std::int32_t>>& expectedIds);

// The track ids of `input` in order when the database model reads it.
std::optional<std::vector<std::int32_t>> ModelIds(Bytes input);

// The track ids of `input` when the independent checker finds it consistent.
std::optional<std::vector<std::int32_t>> ConsistentIds(Bytes input);

// A track id worth deleting from `input`: that of the middle record tagged mhit, found by the
// tag alone so that damaged databases get a plausible id too; 1 when there is none.
std::int32_t TrackIdToDelete(Bytes input);

// Inspects `input` as a media file named `name` on C:. A failed inspection must leave the
// record alone; no inspection may write past it.
void InspectMedia(const std::string& name, Bytes input);

// Listing promises: at most `room` records filled, and each text zero-terminated in its field.
void CheckEntries(std::int32_t listed, std::int32_t room, const void* entries);

}  // namespace halyard::fuzz
