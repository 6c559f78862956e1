#include "platform/emulated/emulated_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "text/utf8.h"

// A program that makes windows of its own defines this procedure; see SendMessage.
extern "C" __attribute__((weak)) std::intptr_t QoEmulatedWindowProcedure(void* window,
                                                                         std::uint32_t message,
                                                                         std::uintptr_t wParam,
                                                                         std::intptr_t lParam);

namespace halyard::platform {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// Windows drops trailing dots and spaces from every name of a path: "AAAA." names "AAAA".
std::u16string_view TrimName(std::u16string_view name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
  return name;
}

std::optional<struct stat> Stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::uint32_t AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return kAttributeDirectory;
  std::uint32_t attributes = 0x20;  // archive: set on every file a program has written
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  return attributes;
}

bool IsReadOnly(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

std::optional<DriveType> DriveTypeNamed(std::string_view name) {
  if (name == "removable") return DriveType::Removable;
  if (name == "fixed") return DriveType::Fixed;
  if (name == "remote") return DriveType::Remote;
  if (name == "cdrom") return DriveType::CdRom;
  if (name == "ramdisk") return DriveType::RamDisk;
  return std::nullopt;
}

std::optional<char> LetterOf(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char>(c - u'a' + 'A');
  if (c >= u'A' && c <= u'Z') return static_cast<char>(c);
  return std::nullopt;
}

// Names match as Windows matches them, letters a-z folded to capitals (names beyond ASCII
// compare exactly here). Folding ASCII bytes only, the UTF-8 forms compare the same way, so no
// conversion is needed per entry of a large folder.
bool SameUtf8Name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Finds `name` in `folder` the way Windows does: exactly, else case-insensitively.
std::optional<fs::path> MatchInFolder(const fs::path& folder, std::u16string_view name) {
  const std::string utf8 = ToUtf8(name);
  const fs::path exact = folder / utf8;
  if (Stat(exact.string())) return exact;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<fs::path> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameUtf8Name(entry->d_name, utf8)) {
      found = folder / entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

EmulatedPlatform& EmulatedPlatform::Instance() {
  static EmulatedPlatform instance;
  return instance;
}

EmulatedPlatform::EmulatedPlatform() {
  const char* table = std::getenv(kDrivesVariable);
  if (table == nullptr) return;
  std::string_view rest = table;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // "E=removable:/folder": a letter, '=', a type, ':', the folder (which may hold ':').
    const std::size_t colon = entry.find(':');
    if (entry.size() < 3 || entry[1] != '=' || colon == std::string_view::npos) continue;
    const auto letter = LetterOf(static_cast<char16_t>(entry[0]));
    const auto type = DriveTypeNamed(entry.substr(2, colon - 2));
    const std::string_view folder = entry.substr(colon + 1);
    if (!letter || !type || folder.empty()) continue;
    drives_[*letter] = Drive{*type, fs::path(std::string(folder)), std::nullopt};
  }
}

Platform& Native() {
  return EmulatedPlatform::Instance();
}

void EmulatedPlatform::MountDrive(char letter, DriveType type, const fs::path& hostFolder) {
  std::lock_guard lock(mutex_);
  const auto l = LetterOf(static_cast<char16_t>(letter));
  if (!l) return;
  drives_[*l] = Drive{type, hostFolder, std::nullopt};
}

void EmulatedPlatform::UnmountDrive(char letter) {
  std::lock_guard lock(mutex_);
  if (const auto l = LetterOf(static_cast<char16_t>(letter))) drives_.erase(*l);
}

void EmulatedPlatform::UnmountAll() {
  std::lock_guard lock(mutex_);
  drives_.clear();
  heldByOthers_.clear();
}

void EmulatedPlatform::SetVolumeSpace(char letter, std::optional<VolumeSpace> space) {
  std::lock_guard lock(mutex_);
  const auto l = LetterOf(static_cast<char16_t>(letter));
  if (!l) return;
  if (auto it = drives_.find(*l); it != drives_.end()) it->second.space = space;
}

void EmulatedPlatform::HoldOpenForWriting(const char16_t* path) {
  std::lock_guard lock(mutex_);
  if (auto host = Resolve(path)) heldByOthers_.insert(host->string());
}

void EmulatedPlatform::ReleaseHold(const char16_t* path) {
  std::lock_guard lock(mutex_);
  if (auto host = Resolve(path)) heldByOthers_.erase(host->string());
}

void EmulatedPlatform::RegisterWindow(WindowHandle window, WindowProcedure procedure) {
  std::lock_guard lock(mutex_);
  if (procedure) {
    windows_[window] = std::move(procedure);
  } else {
    windows_.erase(window);
  }
}

std::optional<fs::path> EmulatedPlatform::HostPath(const char16_t* path) {
  std::lock_guard lock(mutex_);
  return Resolve(path);
}

std::optional<char> EmulatedPlatform::DriveOf(const char16_t* path) const {
  if (path == nullptr || path[0] == 0 || path[1] != u':') return std::nullopt;
  return LetterOf(path[0]);
}

std::optional<fs::path> EmulatedPlatform::Resolve(const char16_t* path) {
  if (path == nullptr) return std::nullopt;
  std::u16string_view rest(path);
  if (!rest.empty() && rest.front() == u'/') return fs::path(ToUtf8(rest));

  fs::path base;
  if (const auto letter = DriveOf(path)) {
    const auto it = drives_.find(*letter);
    if (it == drives_.end()) return std::nullopt;
    base = it->second.folder;
    rest.remove_prefix(2);
  } else {
    std::error_code ec;
    base = fs::current_path(ec);
    if (ec) return std::nullopt;
  }

  std::vector<std::u16string_view> names;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string_view name = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (name == u".") continue;
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    name = TrimName(name);
    if (!name.empty()) names.push_back(name);
  }

  fs::path current = base;
  bool matching = true;  // once a name is missing, the rest cannot exist either
  for (const auto name : names) {
    if (matching) {
      if (auto found = MatchInFolder(current, name)) {
        current = *found;
        continue;
      }
      matching = false;
    }
    current /= ToUtf8(name);
  }
  return current;
}

bool EmulatedPlatform::HasWriter(const std::string& key) const {
  if (heldByOthers_.count(key) != 0) return true;
  for (const auto& [handle, state] : files_) {
    if (state.key == key && state.access == Access::Write) return true;
  }
  return false;
}

bool EmulatedPlatform::IsBusy(const std::string& key) const {
  if (heldByOthers_.count(key) != 0) return true;
  for (const auto& [handle, state] : files_) {
    if (state.key == key) return true;
  }
  return false;
}

EmulatedPlatform::OpenFileState* EmulatedPlatform::Lookup(FileHandle file) {
  const auto it = files_.find(file);
  return it == files_.end() ? nullptr : &it->second;
}

FileHandle EmulatedPlatform::OpenFile(const char16_t* path, Access access, Disposition disposition,
                                      bool /*sequentialScan*/) {
  std::lock_guard lock(mutex_);
  const auto host = Resolve(path);
  if (!host) return nullptr;
  const std::string key = host->string();
  const auto st = Stat(key);
  if (st && S_ISDIR(st->st_mode)) return nullptr;
  if (disposition == Disposition::OpenExisting && !st) return nullptr;
  // Our handles share read access only: a reader needs every other handle to be a reader, a
  // writer needs the file to itself.
  if (access == Access::Read ? HasWriter(key) : IsBusy(key)) return nullptr;
  if (access == Access::Write && st && IsReadOnly(*st)) return nullptr;

  int flags = O_CLOEXEC | (access == Access::Read ? O_RDONLY : O_WRONLY);
  if (disposition == Disposition::CreateAlways) flags |= O_CREAT | O_TRUNC;
  const int fd = ::open(key.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  auto* handle = reinterpret_cast<FileHandle>(nextHandle_);
  nextHandle_ += 4;
  files_[handle] = OpenFileState{fd, key, access};
  return handle;
}

bool EmulatedPlatform::ReadFile(FileHandle file, void* buffer, std::uint32_t count,
                                std::uint32_t* bytesRead) {
  std::lock_guard lock(mutex_);
  *bytesRead = 0;
  const auto* state = Lookup(file);
  if (state == nullptr || state->access != Access::Read) return false;
  auto* out = static_cast<char*>(buffer);
  std::uint32_t total = 0;
  while (total < count) {
    const ssize_t n = ::read(state->fd, out + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    total += static_cast<std::uint32_t>(n);
  }
  *bytesRead = total;
  return true;
}

bool EmulatedPlatform::WriteFile(FileHandle file, const void* buffer, std::uint32_t count,
                                 std::uint32_t* bytesWritten) {
  std::lock_guard lock(mutex_);
  *bytesWritten = 0;
  const auto* state = Lookup(file);
  if (state == nullptr || state->access != Access::Write) return false;
  const auto* in = static_cast<const char*>(buffer);
  std::uint32_t total = 0;
  while (total < count) {
    const ssize_t n = ::write(state->fd, in + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::uint32_t>(n);
  }
  *bytesWritten = total;
  return total == count;
}

bool EmulatedPlatform::GetFileSize(FileHandle file, std::uint64_t* size) {
  std::lock_guard lock(mutex_);
  const auto* state = Lookup(file);
  struct stat st {};
  if (state == nullptr || ::fstat(state->fd, &st) != 0) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool EmulatedPlatform::SetFilePointer(FileHandle file, std::int32_t distance, SeekOrigin origin,
                                      std::uint32_t* newPosition) {
  std::lock_guard lock(mutex_);
  const auto* state = Lookup(file);
  if (state == nullptr) return false;
  const off_t current = ::lseek(state->fd, 0, SEEK_CUR);
  if (current < 0) return false;
  const std::int64_t target = (origin == SeekOrigin::Begin ? 0 : current) + std::int64_t{distance};
  if (target < 0) return false;  // Windows refuses a move before the start and stays put
  if (::lseek(state->fd, static_cast<off_t>(target), SEEK_SET) < 0) return false;
  *newPosition = static_cast<std::uint32_t>(target);
  return true;
}

bool EmulatedPlatform::FlushFile(FileHandle file) {
  std::lock_guard lock(mutex_);
  const auto* state = Lookup(file);
  if (state == nullptr || state->access != Access::Write) return false;
  return ::fdatasync(state->fd) == 0;
}

bool EmulatedPlatform::CloseFile(FileHandle file) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(file);
  if (it == files_.end()) return false;
  ::close(it->second.fd);
  files_.erase(it);
  return true;
}

bool EmulatedPlatform::DeleteFile(const char16_t* path) {
  std::lock_guard lock(mutex_);
  const auto host = Resolve(path);
  if (!host) return false;
  const std::string key = host->string();
  const auto st = Stat(key);
  if (!st || S_ISDIR(st->st_mode) || IsReadOnly(*st) || IsBusy(key)) return false;
  return ::unlink(key.c_str()) == 0;
}

bool EmulatedPlatform::MoveFile(const char16_t* from, const char16_t* to) {
  std::lock_guard lock(mutex_);
  const auto source = Resolve(from);
  const auto target = Resolve(to);
  if (!source || !target) return false;
  if (!Stat(source->string()) || Stat(target->string())) return false;
  if (IsBusy(source->string())) return false;
  return ::rename(source->c_str(), target->c_str()) == 0;
}

bool EmulatedPlatform::CreateDirectory(const char16_t* path) {
  std::lock_guard lock(mutex_);
  const auto host = Resolve(path);
  if (!host || Stat(host->string())) return false;
  return ::mkdir(host->c_str(), 0777) == 0;
}

bool EmulatedPlatform::FindEntry(const char16_t* path, std::uint32_t* attributes) {
  std::lock_guard lock(mutex_);
  *attributes = 0;
  if (path == nullptr || path[0] == 0) return false;
  const std::u16string_view view(path);
  // A lookup of "X:\" or of a name ending in a separator finds no entry on Windows.
  if (IsSeparator(view.back())) return false;
  const auto host = Resolve(path);
  if (!host) return false;
  const auto st = Stat(host->string());
  if (!st) return false;
  *attributes = AttributesOf(*st);
  return true;
}

bool EmulatedPlatform::ListFolder(const char16_t* folder, const FolderVisitor& visit) {
  std::vector<std::pair<std::u16string, std::uint32_t>> entries;
  {
    std::lock_guard lock(mutex_);
    const auto host = Resolve(folder);
    if (!host) return false;
    DIR* dir = ::opendir(host->c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      // The folder itself tells files from folders; a stat per entry would make listing a
      // folder of thousands of copies cost thousands of system calls.
      std::uint32_t attributes = entry->d_type == DT_DIR ? kAttributeDirectory : 0x20;
      if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        const auto st = Stat((*host / entry->d_name).string());
        attributes = st ? AttributesOf(*st) : 0x20;
      }
      entries.emplace_back(FromUtf8(name), attributes);
    }
    ::closedir(dir);
  }
  for (const auto& [name, attributes] : entries) visit(name.c_str(), attributes);
  return true;
}

std::uint32_t EmulatedPlatform::GetLogicalDriveStrings(std::uint32_t bufferLength,
                                                       char16_t* buffer) {
  std::lock_guard lock(mutex_);
  const auto needed = static_cast<std::uint32_t>(drives_.size() * 4);
  if (needed == 0) return 0;
  if (bufferLength < needed + 1) return needed + 1;
  char16_t* out = buffer;
  for (const auto& [letter, drive] : drives_) {
    *out++ = static_cast<char16_t>(letter);
    *out++ = u':';
    *out++ = u'\\';
    *out++ = 0;
  }
  *out = 0;
  return needed;
}

DriveType EmulatedPlatform::GetDriveType(const char16_t* root) {
  std::lock_guard lock(mutex_);
  const auto letter = DriveOf(root);
  if (!letter) return DriveType::NoRootDir;
  const std::u16string_view view(root);
  if (view.size() > 3 || (view.size() == 3 && !IsSeparator(view[2]))) return DriveType::NoRootDir;
  const auto it = drives_.find(*letter);
  return it == drives_.end() ? DriveType::NoRootDir : it->second.type;
}

bool EmulatedPlatform::GetDiskFreeSpace(const char16_t* root, VolumeSpace* space) {
  std::lock_guard lock(mutex_);
  if (root == nullptr || root[0] == 0) return false;
  fs::path folder;
  if (const auto letter = DriveOf(root)) {
    const auto it = drives_.find(*letter);
    if (it == drives_.end()) return false;
    if (it->second.space) {
      *space = *it->second.space;
      return true;
    }
    folder = it->second.folder;
  } else {
    const auto host = Resolve(root);
    if (!host) return false;
    folder = *host;
  }
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) != 0) return false;
  space->availableBytes = std::uint64_t{vfs.f_bavail} * vfs.f_frsize;
  space->totalBytes = std::uint64_t{vfs.f_blocks} * vfs.f_frsize;
  return true;
}

int EmulatedPlatform::WideToAnsi(const char16_t* source, int sourceUnits, char* destination,
                                 int destinationBytes) {
  if (source == nullptr || destinationBytes < 0) return 0;
  const std::size_t units = sourceUnits < 0 ? std::char_traits<char16_t>::length(source) + 1
                                            : static_cast<std::size_t>(sourceUnits);
  // ASCII stands as it is; anything else has no ANSI form here and becomes '?', a surrogate
  // pair as one character.
  std::string converted;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t c = source[i];
    if (c < 0x80) {
      converted.push_back(static_cast<char>(c));
      continue;
    }
    converted.push_back('?');
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && source[i + 1] >= 0xDC00 &&
        source[i + 1] <= 0xDFFF) {
      ++i;
    }
  }
  if (destinationBytes == 0) return static_cast<int>(converted.size());
  const std::size_t fits = std::min(converted.size(), static_cast<std::size_t>(destinationBytes));
  converted.copy(destination, fits);
  return fits == converted.size() ? static_cast<int>(fits) : 0;
}

std::intptr_t EmulatedPlatform::SendMessage(WindowHandle window, std::uint32_t message,
                                            std::uintptr_t wParam, std::intptr_t lParam) {
  WindowProcedure procedure;
  {
    std::lock_guard lock(mutex_);
    if (window == nullptr) return 0;
    const auto it = windows_.find(window);
    if (it != windows_.end()) procedure = it->second;
  }
  if (procedure) return procedure(message, wParam, lParam);
  // A window of the program itself, which holds no library internals to register it with.
  if (QoEmulatedWindowProcedure != nullptr) {
    return QoEmulatedWindowProcedure(window, message, wParam, lParam);
  }
  return 0;
}

}  // namespace halyard::platform
