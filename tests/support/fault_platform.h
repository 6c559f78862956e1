// A Platform that forwards to another one and makes chosen calls fail, for tests: the n-th call
// of an operation, or of any operation; once or from then on; only for paths containing a
// pattern; a write that delivers fewer bytes; a volume of given size. It counts every call.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace halyard::platform {

enum class Operation : std::uint8_t {
  OpenFile,
  ReadFile,
  WriteFile,
  GetFileSize,
  SetFilePointer,
  FlushFile,
  CloseFile,
  DeleteFile,
  MoveFile,
  CreateDirectory,
  FindEntry,
  ListFolder,
  GetLogicalDriveStrings,
  GetDriveType,
  GetDiskFreeSpace,
  GetDiskSerialNumber,
  WideToAnsi,
  SendMessage,
  QueryLink,
};
inline constexpr std::size_t kOperationCount = 19;

const char* OperationName(Operation operation);

struct Fault {
  enum class Kind : std::uint8_t {
    Fail,        // the call fails without doing anything
    ShortWrite,  // a write writes half of its bytes (rounded down) and reports that
  };
  std::optional<Operation> operation;  // none: any operation counts
  int nth = 1;                         // the n-th matching call (1-based) is the first to fault
  bool persistent = false;             // every matching call from the n-th on faults
  std::u16string pathContains;         // only calls on a path containing this (case-insensitive);
                                       // calls on a handle use the path it was opened with
  Kind kind = Kind::Fail;
};

class FaultPlatform final : public Platform {
 public:
  explicit FaultPlatform(Platform& inner) : inner_(inner) {}

  void Inject(const Fault& fault) { faults_.push_back(Armed{fault, 0}); }
  void ClearFaults() { faults_.clear(); }
  // Volume figures reported for every root instead of the inner platform's, or a volume query
  // that fails; ForwardVolumeQuery goes back to the inner platform.
  void OverrideVolume(VolumeSpace space) { volume_ = VolumeOverride{true, space}; }
  void FailVolumeQuery() { volume_ = VolumeOverride{false, {}}; }
  void ForwardVolumeQuery() { volume_.reset(); }
  // Every LockDevice from now on finds the device held by another program (at once, without
  // waiting), or forwards again. Holds are not counted as calls: no power cut happens there.
  void RefuseDeviceLocks(bool refuse) { refuseLocks_ = refuse; }
  int DeviceLocksTaken() const { return locksTaken_; }
  // Whether IsReadOnlyVolume says the volume takes no writes (nullopt forwards the question).
  void OverrideReadOnly(std::optional<bool> readOnly) { readOnly_ = readOnly; }

  // Calls made so far, per operation and in all; and how many faults fired.
  int Calls(Operation operation) const { return calls_[static_cast<std::size_t>(operation)]; }
  int TotalCalls() const { return total_; }
  int FaultsFired() const { return fired_; }
  // One line per call ("MoveFile E:\a -> E:\b"), in order.
  const std::vector<std::string>& Trace() const { return trace_; }

  FileHandle OpenFile(const char16_t* path, Access access, Disposition disposition,
                      bool sequentialScan) override;
  bool ReadFile(FileHandle file, void* buffer, std::uint32_t count,
                std::uint32_t* bytesRead) override;
  bool WriteFile(FileHandle file, const void* buffer, std::uint32_t count,
                 std::uint32_t* bytesWritten) override;
  bool GetFileSize(FileHandle file, std::uint64_t* size) override;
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
  bool IsReadOnlyVolume(const char16_t* root) override;
  bool GetDiskSerialNumber(const char16_t* root, char* buffer, std::size_t capacity) override;
  int WideToAnsi(const char16_t* source, int sourceUnits, char* destination,
                 int destinationBytes) override;
  std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) override;
  DeviceLock LockDevice(const char16_t* root, std::uint32_t timeoutMs) override;
  void UnlockDevice(DeviceLock lock) override;

 private:
  struct Armed {
    Fault fault;
    int seen;  // matching calls so far
  };
  // Counts the call and says which fault, if any, fires for it.
  std::optional<Fault::Kind> Enter(Operation operation, std::u16string_view path,
                                   std::u16string_view otherPath = {});
  std::u16string PathOf(FileHandle file) const;

  Platform& inner_;
  std::vector<Armed> faults_;
  std::map<FileHandle, std::u16string> paths_;
  struct VolumeOverride {
    bool succeeds;
    VolumeSpace space;
  };
  std::optional<VolumeOverride> volume_;
  std::optional<bool> readOnly_;
  std::array<int, kOperationCount> calls_{};
  int total_ = 0;
  int fired_ = 0;
  std::vector<std::string> trace_;
  bool refuseLocks_ = false;
  int locksTaken_ = 0;
};

}  // namespace halyard::platform
