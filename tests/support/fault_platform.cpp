#include "support/fault_platform.h"

#include "text/utf8.h"

namespace halyard::platform {
namespace {

char16_t Fold(char16_t c) {
  return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c;
}

bool ContainsFolded(std::u16string_view haystack, std::u16string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > haystack.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Fold(haystack[i + k]) == Fold(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

std::u16string_view View(const char16_t* text) {
  return text == nullptr ? u"" : text;
}

}  // namespace

const char* OperationName(Operation operation) {
  static constexpr const char* kNames[kOperationCount] = {"OpenFile",
                                                          "ReadFile",
                                                          "WriteFile",
                                                          "GetFileSize",
                                                          "SetFilePointer",
                                                          "FlushFile",
                                                          "CloseFile",
                                                          "DeleteFile",
                                                          "MoveFile",
                                                          "CreateDirectory",
                                                          "FindEntry",
                                                          "ListFolder",
                                                          "GetLogicalDriveStrings",
                                                          "GetDriveType",
                                                          "GetDiskFreeSpace",
                                                          "GetDiskSerialNumber",
                                                          "WideToAnsi",
                                                          "SendMessage",
                                                          "QueryLink"};
  return kNames[static_cast<std::size_t>(operation)];
}

std::u16string FaultPlatform::PathOf(FileHandle file) const {
  const auto it = paths_.find(file);
  return it == paths_.end() ? std::u16string() : it->second;
}

std::optional<Fault::Kind> FaultPlatform::Enter(Operation operation, std::u16string_view path,
                                                std::u16string_view otherPath) {
  ++calls_[static_cast<std::size_t>(operation)];
  ++total_;
  std::string line = OperationName(operation);
  if (!path.empty()) line += " " + ToUtf8(path);
  if (!otherPath.empty()) line += " -> " + ToUtf8(otherPath);
  trace_.push_back(std::move(line));

  std::optional<Fault::Kind> result;
  for (auto& armed : faults_) {
    const Fault& f = armed.fault;
    if (f.operation && *f.operation != operation) continue;
    if (!ContainsFolded(path, f.pathContains) && !ContainsFolded(otherPath, f.pathContains)) {
      continue;
    }
    if (f.kind == Fault::Kind::ShortWrite && operation != Operation::WriteFile) continue;
    ++armed.seen;
    if (armed.seen == f.nth || (f.persistent && armed.seen > f.nth)) {
      if (!result) result = f.kind;
    }
  }
  if (result) ++fired_;
  return result;
}

FileHandle FaultPlatform::OpenFile(const char16_t* path, Access access, Disposition disposition,
                                   bool sequentialScan) {
  if (Enter(Operation::OpenFile, View(path))) return nullptr;
  FileHandle file = inner_.OpenFile(path, access, disposition, sequentialScan);
  if (file != nullptr) paths_[file] = View(path);
  return file;
}

bool FaultPlatform::ReadFile(FileHandle file, void* buffer, std::uint32_t count,
                             std::uint32_t* bytesRead) {
  if (Enter(Operation::ReadFile, PathOf(file))) {
    *bytesRead = 0;
    return false;
  }
  return inner_.ReadFile(file, buffer, count, bytesRead);
}

bool FaultPlatform::WriteFile(FileHandle file, const void* buffer, std::uint32_t count,
                              std::uint32_t* bytesWritten) {
  const auto fault = Enter(Operation::WriteFile, PathOf(file));
  if (fault == Fault::Kind::Fail) {
    *bytesWritten = 0;
    return false;
  }
  if (fault == Fault::Kind::ShortWrite) count /= 2;
  if (count == 0) {
    *bytesWritten = 0;
    return true;
  }
  return inner_.WriteFile(file, buffer, count, bytesWritten);
}

bool FaultPlatform::GetFileSize(FileHandle file, std::uint64_t* size) {
  if (Enter(Operation::GetFileSize, PathOf(file))) return false;
  return inner_.GetFileSize(file, size);
}

bool FaultPlatform::SetFilePointer(FileHandle file, std::int32_t distance, SeekOrigin origin,
                                   std::uint32_t* newPosition) {
  if (Enter(Operation::SetFilePointer, PathOf(file))) return false;
  return inner_.SetFilePointer(file, distance, origin, newPosition);
}

bool FaultPlatform::FlushFile(FileHandle file) {
  if (Enter(Operation::FlushFile, PathOf(file))) return false;
  return inner_.FlushFile(file);
}

bool FaultPlatform::CloseFile(FileHandle file) {
  // A failed close still releases the handle, as on Windows after a failed flush on close.
  const bool failed = Enter(Operation::CloseFile, PathOf(file)).has_value();
  paths_.erase(file);
  const bool closed = inner_.CloseFile(file);
  return closed && !failed;
}

bool FaultPlatform::DeleteFile(const char16_t* path) {
  if (Enter(Operation::DeleteFile, View(path))) return false;
  return inner_.DeleteFile(path);
}

bool FaultPlatform::MoveFile(const char16_t* from, const char16_t* to) {
  if (Enter(Operation::MoveFile, View(from), View(to))) return false;
  return inner_.MoveFile(from, to);
}

bool FaultPlatform::CreateDirectory(const char16_t* path) {
  if (Enter(Operation::CreateDirectory, View(path))) return false;
  return inner_.CreateDirectory(path);
}

bool FaultPlatform::FindEntry(const char16_t* path, std::uint32_t* attributes) {
  if (Enter(Operation::FindEntry, View(path))) {
    *attributes = 0;
    return false;
  }
  return inner_.FindEntry(path, attributes);
}

bool FaultPlatform::ListFolder(const char16_t* folder, const FolderVisitor& visit) {
  if (Enter(Operation::ListFolder, View(folder))) return false;
  return inner_.ListFolder(folder, visit);
}

bool FaultPlatform::QueryLink(const char16_t* path, bool* link) {
  if (Enter(Operation::QueryLink, View(path))) {
    *link = false;
    return false;
  }
  return inner_.QueryLink(path, link);
}

std::uint32_t FaultPlatform::GetLogicalDriveStrings(std::uint32_t bufferLength, char16_t* buffer) {
  if (Enter(Operation::GetLogicalDriveStrings, {})) return 0;
  return inner_.GetLogicalDriveStrings(bufferLength, buffer);
}

DriveType FaultPlatform::GetDriveType(const char16_t* root) {
  if (Enter(Operation::GetDriveType, View(root))) return DriveType::Unknown;
  return inner_.GetDriveType(root);
}

bool FaultPlatform::GetDiskFreeSpace(const char16_t* root, VolumeSpace* space) {
  if (Enter(Operation::GetDiskFreeSpace, View(root))) return false;
  if (volume_) {
    if (volume_->succeeds) *space = volume_->space;
    return volume_->succeeds;
  }
  return inner_.GetDiskFreeSpace(root, space);
}

bool FaultPlatform::IsReadOnlyVolume(const char16_t* root) {
  return readOnly_ ? *readOnly_ : inner_.IsReadOnlyVolume(root);
}

bool FaultPlatform::GetDiskSerialNumber(const char16_t* root, char* buffer, std::size_t capacity) {
  if (Enter(Operation::GetDiskSerialNumber, View(root))) return false;
  return inner_.GetDiskSerialNumber(root, buffer, capacity);
}

int FaultPlatform::WideToAnsi(const char16_t* source, int sourceUnits, char* destination,
                              int destinationBytes) {
  if (Enter(Operation::WideToAnsi, {})) return 0;
  return inner_.WideToAnsi(source, sourceUnits, destination, destinationBytes);
}

std::intptr_t FaultPlatform::SendMessage(WindowHandle window, std::uint32_t message,
                                         std::uintptr_t wParam, std::intptr_t lParam) {
  if (Enter(Operation::SendMessage, {})) return 0;
  return inner_.SendMessage(window, message, wParam, lParam);
}

DeviceLock FaultPlatform::LockDevice(const char16_t* root, std::uint32_t timeoutMs) {
  if (refuseLocks_) return nullptr;
  DeviceLock lock = inner_.LockDevice(root, timeoutMs);
  if (lock != nullptr) ++locksTaken_;
  return lock;
}

void FaultPlatform::UnlockDevice(DeviceLock lock) {
  inner_.UnlockDevice(lock);
}

}  // namespace halyard::platform
