#include "platform/emulated/emulated_platform.h"

#include "platform/emulated/drive_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// The names of a path below its drive or current folder, in UTF-8: "." dropped, ".." taking
// back the name before it, trailing dots and spaces trimmed, empty names left out.
std::vector<std::string> SplitNames(std::u16string_view rest) {
  std::vector<std::string> names;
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
    if (!name.empty()) names.push_back(ToUtf8(name));
  }
  return names;
}

std::uint32_t AttributesOf(const MemoryVolume::Entry& entry) {
  if (entry.folder) return kAttributeDirectory;
  return entry.readOnly ? 0x20 | kAttributeReadOnly : 0x20;
}

// `folder` and `name` with one '/' between them.
std::string Join(std::string_view folder, std::string_view name) {
  std::string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined.append(folder);
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined.append(name);
  return joined;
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
std::string FoldUtf8Name(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return folded;
}

bool operator<(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

EmulatedPlatform& EmulatedPlatform::Instance() {
  static EmulatedPlatform instance;
  return instance;
}

EmulatedPlatform::EmulatedPlatform() {
  const char* table = std::getenv(kDrivesVariable);
  if (table == nullptr) return;
  for (const auto& entry : drive_table::Parse(table)) {
    if (const auto type = DriveTypeNamed(entry.type)) {
      drives_[entry.letter] =
          Drive{*type, fs::path(entry.folder), std::nullopt, nullptr, false, entry.serial};
    }
  }
}

Platform& Native() {
  return EmulatedPlatform::Instance();
}

void EmulatedPlatform::MountDrive(char letter, DriveType type, const fs::path& hostFolder) {
  std::lock_guard lock(mutex_);
  const auto l = LetterOf(static_cast<char16_t>(letter));
  if (!l) return;
  drives_[*l] = Drive{type, hostFolder, std::nullopt, nullptr};
}

std::shared_ptr<MemoryVolume> EmulatedPlatform::MountMemoryDrive(char letter, DriveType type) {
  std::lock_guard lock(mutex_);
  const auto l = LetterOf(static_cast<char16_t>(letter));
  if (!l) return nullptr;
  auto volume = std::make_shared<MemoryVolume>();
  drives_[*l] = Drive{type, {}, std::nullopt, volume};
  return volume;
}

std::optional<EmulatedPlatform::MemoryPath> EmulatedPlatform::OnMemoryDrive(
    const char16_t* path) const {
  const auto letter = DriveOf(path);
  if (!letter) return std::nullopt;
  const auto it = drives_.find(*letter);
  if (it == drives_.end() || it->second.memory == nullptr) return std::nullopt;
  MemoryPath found{it->second.memory.get(), {}, {}};
  for (const auto& name : SplitNames(std::u16string_view(path).substr(2))) {
    if (!found.path.empty()) found.path.push_back('/');
    found.path += name;
  }
  // Handles are told apart by this key, which no host path can have.
  found.key = std::string(1, *letter) + ":" + FoldUtf8Name(found.path);
  return found;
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

void EmulatedPlatform::SetVolumeReadOnly(char letter, bool readOnly) {
  std::lock_guard lock(mutex_);
  const auto l = LetterOf(static_cast<char16_t>(letter));
  if (!l) return;
  if (auto it = drives_.find(*l); it != drives_.end()) it->second.readOnly = readOnly;
}

bool EmulatedPlatform::OnReadOnlyDrive(const char16_t* path) const {
  const auto letter = DriveOf(path);
  if (!letter) return false;
  const auto it = drives_.find(*letter);
  return it != drives_.end() && it->second.readOnly;
}

void EmulatedPlatform::SetDiskSerialNumber(char letter, std::string serial) {
  std::lock_guard lock(mutex_);
  const auto l = LetterOf(static_cast<char16_t>(letter));
  if (!l) return;
  if (auto it = drives_.find(*l); it != drives_.end()) it->second.serial = std::move(serial);
}

void EmulatedPlatform::HoldOpenForWriting(const char16_t* path) {
  std::lock_guard lock(mutex_);
  if (const auto memory = OnMemoryDrive(path)) {
    heldByOthers_.insert(memory->key);
  } else if (auto host = Resolve(path)) {
    heldByOthers_.insert(host->string());
  }
}

void EmulatedPlatform::ReleaseHold(const char16_t* path) {
  std::lock_guard lock(mutex_);
  if (const auto memory = OnMemoryDrive(path)) {
    heldByOthers_.erase(memory->key);
  } else if (auto host = Resolve(path)) {
    heldByOthers_.erase(host->string());
  }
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
  if (OnMemoryDrive(path)) return std::nullopt;
  return Resolve(path);
}

std::optional<char> EmulatedPlatform::DriveOf(const char16_t* path) const {
  if (path == nullptr || path[0] == 0 || path[1] != u':') return std::nullopt;
  return LetterOf(path[0]);
}

std::optional<fs::path> EmulatedPlatform::Resolve(const char16_t* path) {
  Entry unused;
  return Resolve(path, unused);
}

std::optional<struct stat> EmulatedPlatform::StatusOf(const fs::path& host, const Entry& entry) {
  return entry.known ? entry.status : Stat(host.string());
}

const EmulatedPlatform::FolderIndex* EmulatedPlatform::IndexOf(const std::string& key,
                                                               const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return nullptr;
  if (const auto it = indexes_.find(key); it != indexes_.end()) {
    const FolderIndex& index = it->second;
    if (index.device == st.st_dev && index.inode == st.st_ino && index.modified == st.st_mtim) {
      return &index;
    }
    indexedNames_ -= index.exact.size();
    indexes_.erase(it);
  }
  // A change to the folder after this moment gets a modification time of this moment or later,
  // so an index whose folder was last changed before it is known to be current for as long as
  // that time stays the same. A folder changed within the clock's last tick could change again
  // without its time moving: its names are read now and not kept.
  timespec listed{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &listed);
  FolderIndex index{st.st_dev, st.st_ino, st.st_mtim, {}, {}, {}};
  DIR* dir = ::opendir(key.c_str());
  if (dir == nullptr) return nullptr;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    index.exact.emplace(name);
    // The first entry that matches is the one found, as the folder lists them.
    index.folded.emplace(FoldUtf8Name(name), name);
    if (name != "." && name != "..") index.listed.emplace_back(name, entry->d_type);
  }
  ::closedir(dir);
  if (!(st.st_mtim < listed)) {
    unkept_ = std::move(index);
    return &unkept_;
  }
  if (indexedNames_ + index.exact.size() > kMostIndexedNames) ForgetIndexes();
  indexedNames_ += index.exact.size();
  return &(indexes_[key] = std::move(index));
}

void EmulatedPlatform::ForgetIndexes() {
  indexes_.clear();
  indexedNames_ = 0;
}

std::optional<fs::path> EmulatedPlatform::Resolve(const char16_t* path, Entry& found,
                                                  int* openedForReading) {
  found = Entry{};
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

  const std::vector<std::string> names = SplitNames(rest);

  // Windows takes each name exactly where the folder holds it, else the first entry that
  // matches it without regard to case. A path whose names all stand exactly as written is thus
  // its own answer, found with one lookup; otherwise the longest such beginning is, and the
  // folder indexes match the names after it. Paths are plain strings here: this runs for every
  // file a listing opens.
  std::vector<std::string> prefixes(names.size() + 1);
  prefixes[0] = base.string();
  for (std::size_t i = 0; i < names.size(); ++i) prefixes[i + 1] = Join(prefixes[i], names[i]);
  std::size_t exact = names.size();
  std::optional<struct stat> st;
  // A folder whose names are at hand answers for its entries without a lookup of the whole path:
  // its own status shows whether they are still current.
  if (exact > 0 && indexes_.count(prefixes[exact - 1]) != 0) {
    st = Stat(prefixes[--exact]);
    if (!st) exact = names.size();
  }
  if (!st && openedForReading != nullptr) {
    // Opening the path as written both finds it and opens it, with one walk of the path.
    *openedForReading = ::open(prefixes[exact].c_str(), O_CLOEXEC | O_RDONLY);
    if (*openedForReading >= 0) return fs::path(prefixes[exact]);
    if (exact > 0) --exact;
    st = Stat(prefixes[exact]);
    while (!st && exact > 0) st = Stat(prefixes[--exact]);
  } else if (!st) {
    st = Stat(prefixes[exact]);
    while (!st && exact > 0) st = Stat(prefixes[--exact]);
  }
  if (!st) return fs::path(prefixes[names.size()]);  // not even the drive's folder is there
  if (exact == names.size()) {
    found = Entry{true, st};
    return fs::path(prefixes[exact]);
  }

  std::string current = prefixes[exact];
  std::size_t next = exact;
  for (; next < names.size(); ++next) {
    const FolderIndex* index = IndexOf(current, *st);
    if (index == nullptr) break;
    const std::string& name = names[next];
    std::string_view entry;
    if (index->exact.count(name) != 0) {
      entry = name;
    } else if (const auto it = index->folded.find(FoldUtf8Name(name)); it != index->folded.end()) {
      entry = it->second;
    } else {
      found.known = true;  // nothing of that name, so nothing below it either
      break;
    }
    current = Join(current, entry);
    // The entry is there; what it is, the caller asks when it needs to know.
    if (next + 1 == names.size()) return fs::path(current);
    st = Stat(current);
    if (!st) {
      found.known = true;
      ++next;
      break;
    }
  }
  if (next == names.size() && st) found = Entry{true, st};
  for (; next < names.size(); ++next) current = Join(current, names[next]);
  return fs::path(current);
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
  if (access == Access::Write && OnReadOnlyDrive(path)) return nullptr;
  if (disposition == Disposition::AppendAlways && access != Access::Write) return nullptr;
  if (const auto memory = OnMemoryDrive(path)) return OpenMemoryFile(*memory, access, disposition);
  const bool reading = access == Access::Read && disposition == Disposition::OpenExisting;
  Entry entry;
  int opened = -1;
  const auto host = Resolve(path, entry, reading ? &opened : nullptr);
  if (!host) return nullptr;
  const std::string key = host->string();
  if (reading && !entry.known) {
    // What the lookup did not learn, the open itself tells.
    if (HasWriter(key)) {
      if (opened >= 0) ::close(opened);
      return nullptr;
    }
    const int fd = opened >= 0 ? opened : ::open(key.c_str(), O_CLOEXEC | O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return Register(OpenFileState{fd, key, access, static_cast<std::uint64_t>(status.st_size)});
  }
  const auto st = StatusOf(*host, entry);
  if (st && S_ISDIR(st->st_mode)) return nullptr;
  if (disposition == Disposition::OpenExisting && !st) return nullptr;
  // Our handles share read access only: a reader needs every other handle to be a reader, a
  // writer needs the file to itself.
  if (access == Access::Read ? HasWriter(key) : IsBusy(key)) return nullptr;
  if (access == Access::Write && st && IsReadOnly(*st)) return nullptr;

  int flags = O_CLOEXEC | (access == Access::Read ? O_RDONLY : O_WRONLY);
  if (disposition == Disposition::CreateAlways) flags |= O_CREAT | O_TRUNC;
  if (disposition == Disposition::AppendAlways) flags |= O_CREAT;
  const int fd = ::open(key.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  // Positioned at the end rather than opened with O_APPEND: a seek back must still move the
  // position the next write uses, as on Windows.
  if (disposition == Disposition::AppendAlways && ::lseek(fd, 0, SEEK_END) < 0) {
    ::close(fd);
    return nullptr;
  }
  if (!st) ForgetIndexes();
  OpenFileState state{fd, key, access};
  if (access == Access::Read && st) state.readSize = static_cast<std::uint64_t>(st->st_size);
  return Register(std::move(state));
}

FileHandle EmulatedPlatform::OpenMemoryFile(const MemoryPath& memory, Access access,
                                            Disposition disposition) {
  const MemoryVolume::Entry* entry = memory.volume->Find(memory.path);
  if (entry != nullptr && entry->folder) return nullptr;
  if (disposition == Disposition::OpenExisting && entry == nullptr) return nullptr;
  if (access == Access::Read ? HasWriter(memory.key) : IsBusy(memory.key)) return nullptr;
  if (access == Access::Write && entry != nullptr && entry->readOnly) return nullptr;
  OpenFileState state{-1, memory.key, access};
  if (disposition == Disposition::CreateAlways ||
      (disposition == Disposition::AppendAlways && entry == nullptr)) {
    state.content = memory.volume->CreateFile(memory.path);
  } else {
    state.content = entry->content;
  }
  if (state.content == nullptr) return nullptr;
  if (disposition == Disposition::AppendAlways) state.position = state.content->size();
  return Register(std::move(state));
}

FileHandle EmulatedPlatform::Register(OpenFileState state) {
  auto* handle = reinterpret_cast<FileHandle>(nextHandle_);
  nextHandle_ += 4;
  files_[handle] = std::move(state);
  return handle;
}

bool EmulatedPlatform::ReadFile(FileHandle file, void* buffer, std::uint32_t count,
                                std::uint32_t* bytesRead) {
  std::lock_guard lock(mutex_);
  *bytesRead = 0;
  auto* state = Lookup(file);
  if (state == nullptr || state->access != Access::Read) return false;
  if (state->content != nullptr) {
    const auto& bytes = *state->content;
    const std::uint64_t start = std::min<std::uint64_t>(state->position, bytes.size());
    const auto count64 = std::min<std::uint64_t>(count, bytes.size() - start);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), count64,
                static_cast<std::byte*>(buffer));
    state->position += count64;
    *bytesRead = static_cast<std::uint32_t>(count64);
    return true;
  }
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
  auto* state = Lookup(file);
  if (state == nullptr || state->access != Access::Write) return false;
  if (state->content != nullptr) {
    auto& bytes = *state->content;
    const auto* in = static_cast<const std::byte*>(buffer);
    if (bytes.size() < state->position + count) bytes.resize(state->position + count);
    std::copy_n(in, count, bytes.begin() + static_cast<std::ptrdiff_t>(state->position));
    state->position += count;
    *bytesWritten = count;
    return true;
  }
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
  if (state == nullptr) return false;
  if (state->content != nullptr) {
    *size = state->content->size();
    return true;
  }
  if (state->readSize) {
    *size = *state->readSize;
    return true;
  }
  struct stat st {};
  if (::fstat(state->fd, &st) != 0) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool EmulatedPlatform::MapFile(FileHandle file, FileView* view) {
  std::lock_guard lock(mutex_);
  const auto* state = Lookup(file);
  if (state == nullptr || state->access != Access::Read) return false;
  if (state->content != nullptr) {
    // Nobody writes a file while it is open for reading: its bytes stay where they are.
    if (state->content->empty()) return false;
    *view = FileView{state->content->data(), state->content->size(), nullptr};
    return true;
  }
  std::uint64_t size = 0;
  if (state->readSize) {
    size = *state->readSize;
  } else {
    struct stat st {};
    if (::fstat(state->fd, &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
  }
  if (size == 0 || size > SIZE_MAX) return false;
  // Populated at once: the pages are the page cache's, and one call maps them all.
  void* data = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ,
                      MAP_PRIVATE | MAP_POPULATE, state->fd, 0);
  if (data == MAP_FAILED) return false;
  *view = FileView{static_cast<const std::byte*>(data), size, data};
  return true;
}

void EmulatedPlatform::UnmapFile(const FileView& view) {
  if (view.mapping != nullptr) ::munmap(view.mapping, static_cast<std::size_t>(view.size));
}

bool EmulatedPlatform::SetFilePointer(FileHandle file, std::int32_t distance, SeekOrigin origin,
                                      std::uint32_t* newPosition) {
  std::lock_guard lock(mutex_);
  auto* state = Lookup(file);
  if (state == nullptr) return false;
  if (state->content != nullptr) {
    const std::int64_t target =
        (origin == SeekOrigin::Begin ? 0 : static_cast<std::int64_t>(state->position)) +
        std::int64_t{distance};
    if (target < 0) return false;
    state->position = static_cast<std::uint64_t>(target);
    *newPosition = static_cast<std::uint32_t>(target);
    return true;
  }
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
  return state->content != nullptr || ::fdatasync(state->fd) == 0;
}

bool EmulatedPlatform::CloseFile(FileHandle file) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(file);
  if (it == files_.end()) return false;
  if (it->second.fd >= 0) ::close(it->second.fd);
  files_.erase(it);
  return true;
}

bool EmulatedPlatform::DeleteFile(const char16_t* path) {
  std::lock_guard lock(mutex_);
  if (OnReadOnlyDrive(path)) return false;
  if (const auto memory = OnMemoryDrive(path)) {
    return !IsBusy(memory->key) && memory->volume->DeleteFile(memory->path);
  }
  Entry entry;
  const auto host = Resolve(path, entry);
  if (!host) return false;
  const std::string key = host->string();
  const auto st = StatusOf(*host, entry);
  if (!st || S_ISDIR(st->st_mode) || IsReadOnly(*st) || IsBusy(key)) return false;
  ForgetIndexes();
  return ::unlink(key.c_str()) == 0;
}

bool EmulatedPlatform::MoveFile(const char16_t* from, const char16_t* to) {
  std::lock_guard lock(mutex_);
  if (OnReadOnlyDrive(from) || OnReadOnlyDrive(to)) return false;
  const auto memorySource = OnMemoryDrive(from);
  const auto memoryTarget = OnMemoryDrive(to);
  if (memorySource || memoryTarget) {
    // A move stays on its volume, as MoveFileW without the copy flag does between volumes.
    if (!memorySource || !memoryTarget || memorySource->volume != memoryTarget->volume) {
      return false;
    }
    return !IsBusy(memorySource->key) &&
           memorySource->volume->Move(memorySource->path, memoryTarget->path);
  }
  Entry sourceEntry;
  Entry targetEntry;
  const auto source = Resolve(from, sourceEntry);
  const auto target = Resolve(to, targetEntry);
  if (!source || !target) return false;
  if (!StatusOf(*source, sourceEntry) || StatusOf(*target, targetEntry)) return false;
  if (IsBusy(source->string())) return false;
  ForgetIndexes();
  return ::rename(source->c_str(), target->c_str()) == 0;
}

bool EmulatedPlatform::CreateDirectory(const char16_t* path) {
  std::lock_guard lock(mutex_);
  if (OnReadOnlyDrive(path)) return false;
  if (const auto memory = OnMemoryDrive(path)) return memory->volume->CreateFolder(memory->path);
  Entry entry;
  const auto host = Resolve(path, entry);
  if (!host || StatusOf(*host, entry)) return false;
  ForgetIndexes();
  return ::mkdir(host->c_str(), 0777) == 0;
}

bool EmulatedPlatform::FindEntry(const char16_t* path, std::uint32_t* attributes) {
  std::lock_guard lock(mutex_);
  *attributes = 0;
  if (path == nullptr || path[0] == 0) return false;
  const std::u16string_view view(path);
  // A lookup of "X:\" or of a name ending in a separator finds no entry on Windows.
  if (IsSeparator(view.back())) return false;
  if (const auto memory = OnMemoryDrive(path)) {
    const MemoryVolume::Entry* found = memory->volume->Find(memory->path);
    if (found == nullptr) return false;
    *attributes = AttributesOf(*found);
    return true;
  }
  Entry entry;
  const auto host = Resolve(path, entry);
  if (!host) return false;
  const auto st = StatusOf(*host, entry);
  if (!st) return false;
  *attributes = AttributesOf(*st);
  return true;
}

bool EmulatedPlatform::ListFolder(const char16_t* folder, const FolderVisitor& visit) {
  std::vector<std::pair<std::u16string, std::uint32_t>> entries;
  {
    std::lock_guard lock(mutex_);
    if (const auto memory = OnMemoryDrive(folder)) {
      const auto listed = memory->volume->List(memory->path);
      if (!listed) return false;
      for (const auto* entry : *listed) {
        entries.emplace_back(FromUtf8(entry->name), AttributesOf(*entry));
      }
    } else if (!ListHostFolder(folder, entries)) {
      return false;
    }
  }
  for (const auto& [name, attributes] : entries) visit(name.c_str(), attributes);
  return true;
}

bool EmulatedPlatform::QueryLink(const char16_t* path, bool* link) {
  std::lock_guard lock(mutex_);
  *link = false;
  if (path == nullptr || path[0] == 0) return false;
  // A drive held in memory has no links.
  if (OnMemoryDrive(path)) return true;
  Entry entry;
  const auto host = Resolve(path, entry);
  if (!host) return false;
  struct stat st {};
  if (::lstat(host->c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  *link = S_ISLNK(st.st_mode);
  return true;
}

bool EmulatedPlatform::ListHostFolder(
    const char16_t* folder, std::vector<std::pair<std::u16string, std::uint32_t>>& entries) {
  Entry entry;
  const auto host = Resolve(folder, entry);
  if (!host) return false;
  const auto st = StatusOf(*host, entry);
  const std::string key = host->string();
  // The listing reads the folder into its index, so that the lookups that follow it (the name a
  // copy is about to take) need not read it again.
  const FolderIndex* index = st ? IndexOf(key, *st) : nullptr;
  if (index == nullptr) return false;
  for (const auto& [name, type] : index->listed) {
    // The folder itself tells files from folders; a stat per entry would make listing a
    // folder of thousands of copies cost thousands of system calls.
    std::uint32_t attributes = type == DT_DIR ? kAttributeDirectory : 0x20;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      const auto status = Stat(Join(key, name));
      attributes = status ? AttributesOf(*status) : 0x20;
    }
    entries.emplace_back(FromUtf8(name), attributes);
  }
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

bool EmulatedPlatform::GetDiskSerialNumber(const char16_t* root, char* buffer,
                                           std::size_t capacity) {
  std::lock_guard lock(mutex_);
  if (root == nullptr || root[0] == 0) return false;
  const auto letter = DriveOf(root);
  if (!letter) return false;
  const auto it = drives_.find(*letter);
  if (it == drives_.end() || it->second.serial.empty()) return false;
  const std::string& serial = it->second.serial;
  if (serial.size() >= capacity) return false;
  std::copy(serial.begin(), serial.end(), buffer);
  buffer[serial.size()] = '\0';
  return true;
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
    if (const auto& memory = it->second.memory) {
      space->totalBytes = memory->TotalBytes();
      space->availableBytes =
          memory->TotalBytes() - std::min(memory->UsedBytes(), memory->TotalBytes());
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

bool EmulatedPlatform::IsReadOnlyVolume(const char16_t* root) {
  std::lock_guard lock(mutex_);
  if (root == nullptr || root[0] == 0) return false;
  if (const auto letter = DriveOf(root)) {
    const auto it = drives_.find(*letter);
    if (it == drives_.end()) return false;
    if (it->second.readOnly) return true;
    if (it->second.memory != nullptr) return false;
  }
  const auto host = Resolve(root);
  if (!host) return false;
  struct statvfs vfs {};
  if (::statvfs(host->c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0) return true;
  return ::access(host->c_str(), W_OK) != 0 && errno != ENOENT;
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

DeviceLock EmulatedPlatform::LockDevice(const char16_t* root, std::uint32_t timeoutMs) {
  std::shared_ptr<MemoryVolume> memory;
  std::optional<fs::path> folder;
  {
    std::lock_guard lock(mutex_);
    if (root == nullptr || root[0] == 0) return nullptr;
    if (const auto letter = DriveOf(root)) {
      const auto it = drives_.find(*letter);
      if (it != drives_.end()) memory = it->second.memory;
    }
    if (!memory) folder = Resolve(root);
  }
  // The wait happens outside the platform's own lock, which every other operation needs.
  const std::chrono::milliseconds timeout{timeoutMs};
  if (memory) return deviceLocks_.LockVolume(memory.get(), timeout);
  if (!folder) return nullptr;
  return deviceLocks_.LockFolder(*folder, timeout);
}

void EmulatedPlatform::UnlockDevice(DeviceLock lock) {
  deviceLocks_.Unlock(lock);
}

}  // namespace halyard::platform
