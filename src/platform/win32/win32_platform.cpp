// The real Windows backend: each operation is one or two Win32 calls.
#include <windows.h>
// <windows.h> maps these names to their W forms; the platform interface uses the plain names.
#undef CreateDirectory
#undef DeleteFile
#undef GetDiskFreeSpace
#undef GetDriveType
#undef GetLogicalDriveStrings
#undef MoveFile
#undef SendMessage

#include <array>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>

#include "platform/platform.h"

namespace halyard::platform {
namespace {

const wchar_t* W(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

// The storage property query, declared here from its documented layout: the control code
// (device type 0x2D, function 0x500, buffered, any access), the query (property 0, the device
// descriptor; query type 0, the standard one) and the offset of the serial number's offset in
// the descriptor that comes back.
constexpr DWORD kQueryStorageProperty = (0x2Du << 16) | (0x500u << 2);
struct StoragePropertyQuery {
  std::uint32_t propertyId = 0;
  std::uint32_t queryType = 0;
  std::uint8_t additionalParameters[4] = {};
};
constexpr std::size_t kSerialNumberOffsetAt = 24;
constexpr std::size_t kDescriptorHeaderSize = 36;

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  [[nodiscard]] HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

class Win32Platform final : public Platform {
 public:
  FileHandle OpenFile(const char16_t* path, Access access, Disposition disposition,
                      bool sequentialScan) override {
    const DWORD desired = access == Access::Read ? GENERIC_READ : GENERIC_WRITE;
    if (disposition == Disposition::AppendAlways && access != Access::Write) return nullptr;
    const DWORD creation = disposition == Disposition::OpenExisting   ? OPEN_EXISTING
                           : disposition == Disposition::AppendAlways ? OPEN_ALWAYS
                                                                      : CREATE_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (sequentialScan) flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    HANDLE h = CreateFileW(W(path), desired, FILE_SHARE_READ, nullptr, creation, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    if (disposition == Disposition::AppendAlways) {
      LARGE_INTEGER none{};
      if (!SetFilePointerEx(h, none, nullptr, FILE_END)) {
        CloseHandle(h);
        return nullptr;
      }
    }
    return h;
  }

  bool ReadFile(FileHandle file, void* buffer, std::uint32_t count,
                std::uint32_t* bytesRead) override {
    DWORD n = 0;
    const BOOL ok = ::ReadFile(file, buffer, count, &n, nullptr);
    *bytesRead = n;
    return ok != FALSE;
  }

  bool WriteFile(FileHandle file, const void* buffer, std::uint32_t count,
                 std::uint32_t* bytesWritten) override {
    DWORD n = 0;
    const BOOL ok = ::WriteFile(file, buffer, count, &n, nullptr);
    *bytesWritten = n;
    return ok != FALSE;
  }

  bool GetFileSize(FileHandle file, std::uint64_t* size) override {
    DWORD high = 0;
    const DWORD low = ::GetFileSize(file, &high);
    // INVALID_FILE_SIZE is also the low half of a real size: only GetLastError tells.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    *size = (std::uint64_t{high} << 32) | low;
    return true;
  }

  bool SetFilePointer(FileHandle file, std::int32_t distance, SeekOrigin origin,
                      std::uint32_t* newPosition) override {
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER now;
    if (!SetFilePointerEx(file, move, &now,
                          origin == SeekOrigin::Begin ? FILE_BEGIN : FILE_CURRENT)) {
      return false;
    }
    *newPosition = static_cast<std::uint32_t>(now.QuadPart);
    return true;
  }

  bool FlushFile(FileHandle file) override { return FlushFileBuffers(file) != FALSE; }
  bool CloseFile(FileHandle file) override { return CloseHandle(file) != FALSE; }
  bool MapFile(FileHandle file, FileView* view) override {
    std::uint64_t size = 0;
    if (!GetFileSize(file, &size) || size == 0 || size > SIZE_MAX) return false;
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) return false;
    const void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (data == nullptr) {
      CloseHandle(mapping);
      return false;
    }
    *view = FileView{static_cast<const std::byte*>(data), size, mapping};
    return true;
  }
  void UnmapFile(const FileView& view) override {
    if (view.data != nullptr) UnmapViewOfFile(view.data);
    if (view.mapping != nullptr) CloseHandle(view.mapping);
  }
  bool DeleteFile(const char16_t* path) override { return DeleteFileW(W(path)) != FALSE; }
  bool MoveFile(const char16_t* from, const char16_t* to) override {
    return MoveFileW(W(from), W(to)) != FALSE;
  }
  bool CreateDirectory(const char16_t* path) override {
    return CreateDirectoryW(W(path), nullptr) != FALSE;
  }

  bool FindEntry(const char16_t* path, std::uint32_t* attributes) override {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(W(path), &data);
    *attributes = 0;
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    *attributes = data.dwFileAttributes;
    return true;
  }

  bool ListFolder(const char16_t* folder, const FolderVisitor& visit) override {
    std::wstring pattern(W(folder));
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
      const std::wstring_view name(data.cFileName);
      if (name == L"." || name == L"..") continue;
      visit(reinterpret_cast<const char16_t*>(data.cFileName), data.dwFileAttributes);
    } while (FindNextFileW(find, &data));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    return complete;
  }

  bool QueryLink(const char16_t* path, bool* link) override {
    // GetFileAttributesW reports a reparse point's own attributes rather than its target's.
    const DWORD attributes = GetFileAttributesW(W(path));
    *link = false;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    *link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return true;
  }

  std::uint32_t GetLogicalDriveStrings(std::uint32_t bufferLength, char16_t* buffer) override {
    return GetLogicalDriveStringsW(bufferLength, reinterpret_cast<wchar_t*>(buffer));
  }

  DriveType GetDriveType(const char16_t* root) override {
    return static_cast<DriveType>(GetDriveTypeW(W(root)));
  }

  bool GetDiskFreeSpace(const char16_t* root, VolumeSpace* space) override {
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    if (!GetDiskFreeSpaceExW(W(root), &available, &total, nullptr)) return false;
    space->availableBytes = available.QuadPart;
    space->totalBytes = total.QuadPart;
    return true;
  }

  bool IsReadOnlyVolume(const char16_t* root) override {
    DWORD flags = 0;
    if (!GetVolumeInformationW(W(root), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
      return false;
    }
    return (flags & FILE_READ_ONLY_VOLUME) != 0;
  }

  bool GetDiskSerialNumber(const char16_t* root, char* buffer, std::size_t capacity) override {
    if (root == nullptr || root[0] == 0 || root[1] != u':' || capacity == 0) return false;
    const wchar_t volume[] = {L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(root[0]), L':', 0};
    // No read or write access is asked: the descriptor is a query any user may make.
    const OwnedHandle device(CreateFileW(volume, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    if (device.get() == INVALID_HANDLE_VALUE) return false;
    StoragePropertyQuery query;
    alignas(8) std::array<char, 1024> descriptor{};
    DWORD returned = 0;
    if (!DeviceIoControl(device.get(), kQueryStorageProperty, &query, sizeof query,
                         descriptor.data(), static_cast<DWORD>(descriptor.size()), &returned,
                         nullptr) ||
        returned < kDescriptorHeaderSize || returned > descriptor.size()) {
      return false;
    }
    std::uint32_t offset = 0;
    std::memcpy(&offset, descriptor.data() + kSerialNumberOffsetAt, sizeof offset);
    if (offset < kDescriptorHeaderSize || offset >= returned) return false;
    std::string_view serial(descriptor.data() + offset, returned - offset);
    serial = serial.substr(0, serial.find('\0'));
    while (!serial.empty() && serial.front() == ' ') serial.remove_prefix(1);
    while (!serial.empty() && serial.back() == ' ') serial.remove_suffix(1);
    if (serial.empty() || serial.size() >= capacity) return false;
    std::memcpy(buffer, serial.data(), serial.size());
    buffer[serial.size()] = '\0';
    return true;
  }

  int WideToAnsi(const char16_t* source, int sourceUnits, char* destination,
                 int destinationBytes) override {
    return WideCharToMultiByte(CP_ACP, 0, W(source), sourceUnits, destination, destinationBytes,
                               nullptr, nullptr);
  }

  std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) override {
    if (window == nullptr) return 0;
    return SendMessageW(static_cast<HWND>(window), message, wParam, lParam);
  }

  DeviceLock LockDevice(const char16_t* root, std::uint32_t timeoutMs) override {
    // One mutex per volume, named after it, so that two letters mounting one volume share it;
    // a root that names no volume is named as it is spelt.
    wchar_t volume[MAX_PATH] = {};
    const bool named = GetVolumeNameForVolumeMountPointW(W(root), volume, MAX_PATH) != FALSE;
    std::wstring name = L"Qo_Halyard device ";
    for (const wchar_t* unit = named ? volume : W(root); *unit != 0; ++unit) {
      // A backslash would make a namespace of the rest; case does not tell volumes apart.
      name += *unit == L'\\' ? L'/' : static_cast<wchar_t>(towupper(*unit));
    }
    // Every session of the machine (a service and a user's program alike), else, where the
    // global namespace is refused, the caller's session.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
    if (mutex == nullptr) mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
    if (mutex == nullptr) return nullptr;
    // WAIT_ABANDONED: the holder ended without letting go; the mutex is now ours.
    const DWORD waited = WaitForSingleObject(mutex, timeoutMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return mutex;
    CloseHandle(mutex);
    return nullptr;
  }

  void UnlockDevice(DeviceLock lock) override {
    if (lock == nullptr) return;
    ReleaseMutex(lock);
    CloseHandle(lock);
  }
};

}  // namespace

Platform& Native() {
  static Win32Platform instance;
  return instance;
}

}  // namespace halyard::platform
