// Windows as the library sees it, emulated on Linux for tests, sanitizers and fuzzing.
//
// Drives are host folders that a test mounts under a letter with a drive type. Paths follow the
// Windows rules that the device code depends on: a drive root is "X:\", '\' and '/' separate
// components, names match case-insensitively, trailing dots and spaces of a name are dropped,
// and a path without a drive is relative to the current folder. An absolute host path ("/tmp/x")
// is taken as it stands, so the sample host can name files of the Linux machine.
//
// Every file is opened sharing read access only, as on Windows: a second handle for writing, or
// any handle while a writer is open, is refused, and so are deleting and renaming an open file.
// A test can mark a path as held open for writing by another program.
//
// A program's drive table can come from the environment, read once when the emulation starts:
// HALYARD_EMULATED_DRIVES="E=removable:/home/me/ipod;H=fixed:/tmp/h" (types removable, fixed,
// remote, cdrom, ramdisk; a ';' of a folder written ";;", as drive_table.h reads it); a type may
// be followed by the serial number of the drive's disk, as in
// "E=removable,serial=000A27001A2B3C4D:/home/me/ipod". Messages sent to a window that nobody
// registered go to the program's own extern "C" QoEmulatedWindowProcedure(window, message, wParam,
// lParam), when it defines one and exports it: that is how the sample host, which uses only the
// exports, sees progress.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "platform/emulated/device_locks.h"
#include "platform/emulated/memory_volume.h"
#include "platform/platform.h"

namespace halyard::platform {

using WindowProcedure = std::function<std::intptr_t(std::uint32_t message, std::uintptr_t wParam,
                                                    std::intptr_t lParam)>;

inline constexpr char kDrivesVariable[] = "HALYARD_EMULATED_DRIVES";

class EmulatedPlatform final : public Platform {
 public:
  static EmulatedPlatform& Instance();

  // The drive table. Letters are 'A' to 'Z'; mounting a letter again replaces it.
  void MountDrive(char letter, DriveType type, const std::filesystem::path& hostFolder);
  // Mounts an empty drive held in memory (see MemoryVolume) and returns it, so that the program
  // that drives the emulation can put files there and read them back directly.
  std::shared_ptr<MemoryVolume> MountMemoryDrive(char letter, DriveType type);
  void UnmountDrive(char letter);
  void UnmountAll();
  // Overrides the volume figures of a drive (nullopt goes back to the host's statvfs figures).
  void SetVolumeSpace(char letter, std::optional<VolumeSpace> space);
  // Makes a drive a read-only volume: every write, creation, deletion and rename on it fails,
  // and IsReadOnlyVolume says so.
  void SetVolumeReadOnly(char letter, bool readOnly);
  // The serial number the disk of a drive reports (empty: none).
  void SetDiskSerialNumber(char letter, std::string serial);

  // Marks a path as held open for writing by another program (sharing read access only).
  void HoldOpenForWriting(const char16_t* path);
  void ReleaseHold(const char16_t* path);

  // Delivers messages sent to `window` to `procedure` (null procedure unregisters).
  void RegisterWindow(WindowHandle window, WindowProcedure procedure);

  // The host path that a Windows path names (names matched case-insensitively as far as they
  // exist), or nullopt when its drive is not mounted or is held in memory.
  std::optional<std::filesystem::path> HostPath(const char16_t* path);

  FileHandle OpenFile(const char16_t* path, Access access, Disposition disposition,
                      bool sequentialScan) override;
  bool ReadFile(FileHandle file, void* buffer, std::uint32_t count,
                std::uint32_t* bytesRead) override;
  bool WriteFile(FileHandle file, const void* buffer, std::uint32_t count,
                 std::uint32_t* bytesWritten) override;
  bool GetFileSize(FileHandle file, std::uint64_t* size) override;
  bool MapFile(FileHandle file, FileView* view) override;
  void UnmapFile(const FileView& view) override;
  bool SetFilePointer(FileHandle file, std::int32_t distance, SeekOrigin origin,
                      std::uint32_t* newPosition) override;
  bool FlushFile(FileHandle file) override;
  bool CloseFile(FileHandle file) override;
  bool DeleteFile(const char16_t* path) override;
  bool MoveFile(const char16_t* from, const char16_t* to) override;
  bool CreateDirectory(const char16_t* path) override;
  bool FindEntry(const char16_t* path, std::uint32_t* attributes) override;
  bool ListFolder(const char16_t* folder, const FolderVisitor& visit) override;
  bool QueryLink(const char16_t* path, bool* link) override;
  std::uint32_t GetLogicalDriveStrings(std::uint32_t bufferLength, char16_t* buffer) override;
  DriveType GetDriveType(const char16_t* root) override;
  bool GetDiskFreeSpace(const char16_t* root, VolumeSpace* space) override;
  // A drive marked read-only; else a host folder on a read-only mount or that this process may
  // not write.
  bool IsReadOnlyVolume(const char16_t* root) override;
  bool GetDiskSerialNumber(const char16_t* root, char* buffer, std::size_t capacity) override;
  int WideToAnsi(const char16_t* source, int sourceUnits, char* destination,
                 int destinationBytes) override;
  std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) override;
  DeviceLock LockDevice(const char16_t* root, std::uint32_t timeoutMs) override;
  void UnlockDevice(DeviceLock lock) override;

 private:
  struct Drive {
    DriveType type = DriveType::Unknown;
    std::filesystem::path folder;
    std::optional<VolumeSpace> space;
    std::shared_ptr<MemoryVolume> memory;  // when the drive is held in memory
    bool readOnly = false;
    std::string serial;  // of its disk; empty when it reports none
  };
  struct OpenFileState {
    int fd = -1;
    std::string key;  // the resolved host path, shared by every handle of the file
    Access access = Access::Read;
    // The size of a file open for reading, taken when it was opened: it is shared for reading
    // only, so nobody can change it while the handle is open.
    std::optional<std::uint64_t> readSize;
    // A file of a drive held in memory: its bytes, and the file position.
    MemoryVolume::Content content;
    std::uint64_t position = 0;
  };
  // A path on a drive held in memory: the volume, the names below its root joined by '/', and
  // the key that tells its handles apart.
  struct MemoryPath {
    MemoryVolume* volume = nullptr;
    std::string path;
    std::string key;
  };

  // The names of one folder as it stood when they were read, to match names against without
  // reading the folder again while it stays unchanged.
  struct FolderIndex {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    std::unordered_set<std::string> exact;
    std::unordered_map<std::string, std::string> folded;  // folded name -> the first entry
    // Every entry but "." and ".." with its type, in the folder's order.
    std::vector<std::pair<std::string, unsigned char>> listed;
  };
  // Enough for every folder of a large device, few enough to stay small.
  static constexpr std::size_t kMostIndexedNames = 1 << 20;

  EmulatedPlatform();  // mounts the drives the environment names
  std::optional<std::filesystem::path> Resolve(const char16_t* path);
  // What a lookup learnt of the entry it resolved: whether it exists and its status, when it
  // looked (`known`); otherwise the caller asks.
  struct Entry {
    bool known = false;
    std::optional<struct stat> status;
  };
  // As Resolve, also telling what it learnt of the entry. With `openedForReading`, a path whose
  // names all stand as written is opened for reading instead of looked up: the descriptor is
  // stored there (-1 when nothing was opened) and the entry is left unknown.
  std::optional<std::filesystem::path> Resolve(const char16_t* path, Entry& entry,
                                               int* openedForReading = nullptr);
  // The status of the resolved entry: what the lookup learnt, else asked of the host.
  static std::optional<struct stat> StatusOf(const std::filesystem::path& host, const Entry& entry);
  // The names of `folder`, whose status is `st`; null when it cannot be listed. Valid until the
  // next call.
  const FolderIndex* IndexOf(const std::string& folder, const struct stat& st);
  // Called whenever this platform adds, removes or renames an entry.
  void ForgetIndexes();
  std::optional<char> DriveOf(const char16_t* path) const;
  bool OnReadOnlyDrive(const char16_t* path) const;  // a drive marked read-only
  bool IsBusy(const std::string& key) const;         // any handle, or held by another program
  bool HasWriter(const std::string& key) const;
  OpenFileState* Lookup(FileHandle file);
  std::optional<MemoryPath> OnMemoryDrive(const char16_t* path) const;
  FileHandle OpenMemoryFile(const MemoryPath& memory, Access access, Disposition disposition);
  bool ListHostFolder(const char16_t* folder,
                      std::vector<std::pair<std::u16string, std::uint32_t>>& entries);
  FileHandle Register(OpenFileState state);

  std::mutex mutex_;
  std::map<char, Drive> drives_;
  std::set<std::string> heldByOthers_;
  std::map<WindowHandle, WindowProcedure> windows_;
  std::map<FileHandle, OpenFileState> files_;
  std::uintptr_t nextHandle_ = 0x100;
  std::unordered_map<std::string, FolderIndex> indexes_;  // by host folder
  std::size_t indexedNames_ = 0;
  FolderIndex unkept_;  // the last index that could not be kept
  DeviceLocks deviceLocks_;
};

}  // namespace halyard::platform
