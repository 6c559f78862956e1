#include "platform/emulated/memory_volume.h"

#include <utility>

namespace halyard::platform {

MemoryVolume::MemoryVolume(std::uint64_t totalBytes) : totalBytes_(totalBytes) {}

std::string MemoryVolume::Key(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return key;
}

std::string_view MemoryVolume::Parent(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::string_view MemoryVolume::LastName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const MemoryVolume::Entry* MemoryVolume::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const auto it = entries_.find(Key(path));
  return it == entries_.end() ? nullptr : &it->second;
}

bool MemoryVolume::FolderExists(std::string_view path) const {
  if (path.empty()) return true;
  const Entry* entry = Find(path);
  return entry != nullptr && entry->folder;
}

MemoryVolume::Content MemoryVolume::CreateFile(std::string_view path) {
  if (path.empty() || !FolderExists(Parent(path))) return nullptr;
  auto [it, made] = entries_.try_emplace(Key(path));
  Entry& entry = it->second;
  if (!made) {
    if (entry.folder) return nullptr;
    // A new file replaces the bytes; handles still open on the old ones keep them.
    entry.content = std::make_shared<std::vector<std::byte>>();
    return entry.content;
  }
  entry.name = std::string(LastName(path));
  entry.content = std::make_shared<std::vector<std::byte>>();
  return entry.content;
}

bool MemoryVolume::DeleteFile(std::string_view path) {
  const auto it = entries_.find(Key(path));
  if (path.empty() || it == entries_.end() || it->second.folder || it->second.readOnly) {
    return false;
  }
  entries_.erase(it);
  return true;
}

bool MemoryVolume::Move(std::string_view from, std::string_view to) {
  const auto source = entries_.find(Key(from));
  if (from.empty() || to.empty() || source == entries_.end()) return false;
  if (Find(to) != nullptr || !FolderExists(Parent(to))) return false;
  const std::string fromKey = source->first;
  Entry moved = std::move(source->second);
  moved.name = std::string(LastName(to));
  entries_.erase(source);
  const std::string toKey = Key(to);
  if (moved.folder) {
    // Everything below a folder moves with it.
    const std::string prefix = fromKey + "/";
    std::vector<std::pair<std::string, Entry>> below;
    for (auto it = entries_.lower_bound(prefix);
         it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
      below.emplace_back(toKey + it->first.substr(fromKey.size()), std::move(it->second));
      it = entries_.erase(it);
    }
    for (auto& [key, entry] : below) entries_.emplace(std::move(key), std::move(entry));
  }
  entries_.emplace(toKey, std::move(moved));
  return true;
}

bool MemoryVolume::CreateFolder(std::string_view path) {
  if (path.empty() || Find(path) != nullptr || !FolderExists(Parent(path))) return false;
  Entry& entry = entries_[Key(path)];
  entry.name = std::string(LastName(path));
  entry.folder = true;
  return true;
}

void MemoryVolume::SetReadOnly(std::string_view path, bool readOnly) {
  if (const auto it = entries_.find(Key(path)); !path.empty() && it != entries_.end()) {
    it->second.readOnly = readOnly;
  }
}

std::optional<std::vector<const MemoryVolume::Entry*>> MemoryVolume::List(
    std::string_view path) const {
  if (!FolderExists(path)) return std::nullopt;
  const std::string prefix = path.empty() ? std::string() : Key(path) + "/";
  std::vector<const Entry*> found;
  for (auto it = entries_.lower_bound(prefix);
       it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    if (it->first.find('/', prefix.size()) == std::string::npos) found.push_back(&it->second);
  }
  return found;
}

void MemoryVolume::Clear() {
  entries_.clear();
}

std::uint64_t MemoryVolume::UsedBytes() const {
  std::uint64_t used = 0;
  for (const auto& [key, entry] : entries_) {
    if (entry.content) used += entry.content->size();
  }
  return used;
}

bool MemoryVolume::Put(std::string_view path, std::span<const std::byte> bytes) {
  for (auto slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    const auto folder = path.substr(0, slash);
    if (!FolderExists(folder) && !CreateFolder(folder)) return false;
  }
  const Content content = CreateFile(path);
  if (!content) return false;
  content->assign(bytes.begin(), bytes.end());
  return true;
}

std::optional<std::vector<std::byte>> MemoryVolume::Get(std::string_view path) const {
  const Entry* entry = Find(path);
  if (entry == nullptr || entry->folder) return std::nullopt;
  return *entry->content;
}

}  // namespace halyard::platform
