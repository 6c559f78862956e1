// MemoryVolume: the files and folders of one emulated drive held in memory, for runs that make
// and read thousands of small files a second (the fuzz targets), where a real folder would cost
// system calls on every step.
//
// It behaves as a Windows volume does: names keep the case they were made with and are found
// without regard to it (letters a-z), and each entry is found by its whole path at once. What
// stands above it, the sharing rules and the handles, is the emulated platform's, the same as for
// a drive that is a host folder. Paths here are the names below the drive's root, already split
// and trimmed by the platform, joined by '/'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::platform {

class MemoryVolume {
 public:
  // The bytes of a file; shared with the handles that have it open, so that a file deleted or
  // replaced while open keeps its bytes for them.
  using Content = std::shared_ptr<std::vector<std::byte>>;

  struct Entry {
    std::string name;  // as it was made
    bool folder = false;
    bool readOnly = false;
    Content content;  // files only
  };

  explicit MemoryVolume(std::uint64_t totalBytes = std::uint64_t{1} << 30);

  // The entry at `path` ("" is the root, which is a folder but no entry); null when missing.
  [[nodiscard]] const Entry* Find(std::string_view path) const;
  // Makes a file, or empties the existing one, and returns its bytes; null when the parent
  // folder is missing or `path` names a folder or the root.
  Content CreateFile(std::string_view path);
  // False when missing, a folder, or read-only.
  bool DeleteFile(std::string_view path);
  // False when `from` is missing, `to` exists, or the parent of `to` is missing.
  bool Move(std::string_view from, std::string_view to);
  // False when it exists or its parent is missing.
  bool CreateFolder(std::string_view path);
  void SetReadOnly(std::string_view path, bool readOnly);
  // The entries of the folder at `path` in name order; nullopt when it is not a folder.
  [[nodiscard]] std::optional<std::vector<const Entry*>> List(std::string_view path) const;
  // Removes every entry.
  void Clear();

  std::uint64_t TotalBytes() const { return totalBytes_; }
  std::uint64_t UsedBytes() const;

  // For the programs that drive the emulation: puts a file there whole, making its folders,
  // and reads one back.
  bool Put(std::string_view path, std::span<const std::byte> bytes);
  [[nodiscard]] std::optional<std::vector<std::byte>> Get(std::string_view path) const;

 private:
  // The key of a path: its names folded to capitals, so that a lookup is one search.
  static std::string Key(std::string_view path);
  static std::string_view Parent(std::string_view path);
  static std::string_view LastName(std::string_view path);
  bool FolderExists(std::string_view path) const;

  std::uint64_t totalBytes_;
  std::map<std::string, Entry> entries_;  // by Key
};

}  // namespace halyard::platform
