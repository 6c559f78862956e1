// What the library needs of the operating system, and nothing more.
//
// Every call into the OS goes through the process-wide current Platform. The native backend is
// the Win32 one on Windows and the emulated Windows on Linux; tests stack a FaultPlatform on top
// of either to make any single operation fail.
//
// Paths are zero-terminated UTF-16 Windows paths. Every file is opened sharing read access only,
// which is the one sharing mode the library ever asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace halyard::platform {

// An open file. Null means "no file"; a backend never hands out any other invalid value.
using FileHandle = void*;
// A host window that receives progress messages; null means nobody receives them.
using WindowHandle = void*;
// A hold on a device against the machine's other writers. Null means "not held".
using DeviceLock = void*;

enum class Access : std::uint8_t { Read, Write };

enum class Disposition : std::uint8_t {
  OpenExisting,  // fail when the file does not exist
  CreateAlways,  // create, or truncate an existing file
  AppendAlways,  // open an existing file without truncating it, or create it; the file position
                 // starts at its end (write access only)
};

enum class SeekOrigin : std::uint8_t { Begin, Current };

// The drive types the system reports, with their Win32 values.
enum class DriveType : std::uint32_t {
  Unknown = 0,
  NoRootDir = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CdRom = 5,
  RamDisk = 6,
};

// Directory entry attribute bits, with their Win32 values.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;

struct VolumeSpace {
  std::uint64_t availableBytes = 0;  // available to the calling user
  std::uint64_t totalBytes = 0;
};

// A read-only view of the bytes of a file open for reading (Platform::MapFile).
struct FileView {
  const std::byte* data = nullptr;
  std::uint64_t size = 0;
  void* mapping = nullptr;  // the backend's own, for UnmapFile
};

// Called once per entry of a folder listing with the entry's name (no folder part) and attributes.
using FolderVisitor = std::function<void(const char16_t* name, std::uint32_t attributes)>;

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens or creates a file, sharing read access only. `sequentialScan` passes the OS hint that
  // the file will be read front to back. Returns null on failure.
  [[nodiscard]] virtual FileHandle OpenFile(const char16_t* path, Access access,
                                            Disposition disposition, bool sequentialScan) = 0;
  // Reads up to `count` bytes at the file position; `*bytesRead` gets what was delivered (0 at
  // the end of the file). False when the read itself failed.
  [[nodiscard]] virtual bool ReadFile(FileHandle file, void* buffer, std::uint32_t count,
                                      std::uint32_t* bytesRead) = 0;
  // Writes `count` bytes at the file position; `*bytesWritten` gets what was written, which may
  // be less than `count`. False when the write failed.
  [[nodiscard]] virtual bool WriteFile(FileHandle file, const void* buffer, std::uint32_t count,
                                       std::uint32_t* bytesWritten) = 0;
  // The full 64-bit size of an open file; false when it cannot be obtained.
  [[nodiscard]] virtual bool GetFileSize(FileHandle file, std::uint64_t* size) = 0;
  // Moves the file position by a signed 32-bit distance. A move before the start of the file
  // fails and leaves the position where it was. `*newPosition` gets the position afterwards.
  [[nodiscard]] virtual bool SetFilePointer(FileHandle file, std::int32_t distance,
                                            SeekOrigin origin, std::uint32_t* newPosition) = 0;
  // Pushes written data down to the device.
  [[nodiscard]] virtual bool FlushFile(FileHandle file) = 0;
  virtual bool CloseFile(FileHandle file) = 0;
  // Maps the whole of `file`, open for reading, read-only into memory, so that a reader that only
  // looks at the bytes need not copy them. False where the backend cannot map it or the file is
  // empty: the caller reads the file instead. The view is unmapped before the file is closed.
  [[nodiscard]] virtual bool MapFile(FileHandle file, FileView* view) {
    (void)file;
    (void)view;
    return false;
  }
  virtual void UnmapFile(const FileView& view) { (void)view; }

  virtual bool DeleteFile(const char16_t* path) = 0;
  // Renames a file; fails when `to` exists.
  virtual bool MoveFile(const char16_t* from, const char16_t* to) = 0;
  virtual bool CreateDirectory(const char16_t* path) = 0;

  // Looks up the directory entry that `path` names (no wildcards). True and `*attributes` set
  // when the entry exists; false when it does not or the lookup failed.
  [[nodiscard]] virtual bool FindEntry(const char16_t* path, std::uint32_t* attributes) = 0;
  // Lists every entry of a folder once ("." and ".." left out), with the directory bit of each
  // (other attribute bits are not promised: look an entry up with FindEntry for them). False
  // when the folder cannot be listed; the visitor may have been called for some entries before.
  virtual bool ListFolder(const char16_t* folder, const FolderVisitor& visit) = 0;
  // Whether the entry `path` names is itself a link to somewhere else (on Windows a reparse
  // point: a symbolic link or a junction; emulated, a symbolic link), without following it; the
  // folders above it are followed. True and `*link` set when that could be told, a missing entry
  // being no link; false when the lookup failed.
  [[nodiscard]] virtual bool QueryLink(const char16_t* path, bool* link) = 0;

  // The drive roots ("A:\", "C:\", ...) one after the other, each with its terminator, and a final
  // terminator. Returns the units written without the final terminator, or the units needed when
  // `bufferLength` is too small, or 0 on failure (GetLogicalDriveStringsW semantics).
  virtual std::uint32_t GetLogicalDriveStrings(std::uint32_t bufferLength, char16_t* buffer) = 0;
  virtual DriveType GetDriveType(const char16_t* root) = 0;
  [[nodiscard]] virtual bool GetDiskFreeSpace(const char16_t* root, VolumeSpace* space) = 0;
  // True when the volume of `root` takes no writes (a read-only volume or mount); false when it
  // does or the query fails.
  [[nodiscard]] virtual bool IsReadOnlyVolume(const char16_t* root) = 0;
  // The serial number that the disk holding the volume `root` ("E:\") reports for itself (on
  // Windows, its storage device descriptor), blanks trimmed, zero-terminated in `buffer`. False
  // when it reports none, it does not fit `capacity` with its terminator, or it cannot be asked.
  [[nodiscard]] virtual bool GetDiskSerialNumber(const char16_t* root, char* buffer,
                                                 std::size_t capacity) = 0;

  // Converts UTF-16 to the system's ANSI code page. `sourceUnits` -1 means zero-terminated (the
  // terminator is converted too). Writes at most `destinationBytes`; returns the bytes written,
  // or 0 when they do not fit (the buffer may then hold a partial conversion).
  virtual int WideToAnsi(const char16_t* source, int sourceUnits, char* destination,
                         int destinationBytes) = 0;

  // Sends a message synchronously; returns the window's answer (0 when there is no window).
  virtual std::intptr_t SendMessage(WindowHandle window, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam) = 0;

  // Holds the device whose drive root is `root` against every other holder on this machine,
  // threads and processes alike, waiting at most `timeoutMs` for a holder to let go. Null when
  // it was not had in that time or cannot be taken at all. A hold outlives no process: one whose
  // holder ended without letting go is taken over.
  [[nodiscard]] virtual DeviceLock LockDevice(const char16_t* root, std::uint32_t timeoutMs) = 0;
  // Lets go of a hold LockDevice gave, on the thread that took it.
  virtual void UnlockDevice(DeviceLock lock) = 0;
};

// The platform every part of the library uses.
Platform& Current();
// The backend of this build (Win32 on Windows, emulated on Linux), whatever is installed.
Platform& Native();
// Installs `platform` as the current one; null restores the native backend. Tests only.
void SetCurrent(Platform* platform);

}  // namespace halyard::platform
