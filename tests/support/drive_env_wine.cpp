// The drive environment on Windows: the letters that the Wine runner (scripts/wine-run) mapped
// to temporary folders. It names them in HALYARD_WINE_DRIVES ("E=removable,H=fixed,..."); their
// types are fixed for the whole run, so a test can mount only a letter with the type the runner
// gave it. Every environment starts and ends with all of those drives empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <windows.h>

#include "support/drive_env.h"

namespace halyard::test {
namespace fs = std::filesystem;

namespace {

std::optional<platform::DriveType> TypeNamed(std::string_view name) {
  static const std::map<std::string_view, platform::DriveType> kTypes = {
      {"removable", platform::DriveType::Removable}, {"fixed", platform::DriveType::Fixed},
      {"remote", platform::DriveType::Remote},       {"cdrom", platform::DriveType::CdRom},
      {"ramdisk", platform::DriveType::RamDisk},
  };
  const auto found = kTypes.find(name);
  if (found == kTypes.end()) return std::nullopt;
  return found->second;
}

// The runner's drives, read once. Empty when the suite runs without the runner.
const std::map<char, platform::DriveType>& RunnerDrives() {
  static const std::map<char, platform::DriveType> drives = [] {
    std::map<char, platform::DriveType> parsed;
    const char* listing = std::getenv("HALYARD_WINE_DRIVES");
    std::string_view rest = listing == nullptr ? std::string_view{} : listing;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      if (item.size() < 3 || item[1] != '=' || item[0] < 'A' || item[0] > 'Z') continue;
      if (auto type = TypeNamed(item.substr(2))) parsed[item[0]] = *type;
    }
    return parsed;
  }();
  return drives;
}

fs::path RootPath(char letter) {
  return fs::path(std::string{letter, ':', '\\'});
}

// Removes everything on the drive, read-only entries included (Windows refuses to delete those).
void Empty(char letter) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(RootPath(letter), ec), end; !ec && it != end;
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  }
  ec.clear();
  for (fs::directory_iterator it(RootPath(letter), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code removal;
    fs::remove_all(it->path(), removal);
    EXPECT_FALSE(removal) << "cannot empty " << it->path().string() << ": " << removal.message();
  }
}

void EmptyAll() {
  for (const auto& [letter, type] : RunnerDrives()) Empty(letter);
}

}  // namespace

struct DriveEnv::Impl {
  std::vector<platform::FileHandle> held;
};

DriveEnv::DriveEnv() : impl_(new Impl) {
  EmptyAll();
}

DriveEnv::~DriveEnv() {
  for (platform::FileHandle file : impl_->held) platform::Native().CloseFile(file);
  EmptyAll();
  delete impl_;
}

bool DriveEnv::Available(char letter, platform::DriveType type) {
  const auto found = RunnerDrives().find(letter);
  return found != RunnerDrives().end() && found->second == type;
}

std::string DriveEnv::ChildDriveTable() const {
  return std::string();
}

std::u16string DriveEnv::Mount(char letter, platform::DriveType type) {
  EXPECT_TRUE(Available(letter, type))
      << "the Wine runner provides no drive " << letter << ": of type " << static_cast<int>(type);
  mounted_.insert(letter);
  return std::u16string{static_cast<char16_t>(letter), u':', u'\\'};
}

void DriveEnv::HoldOpenForWriting(const std::u16string& path) {
  // Another program's handle: open for writing, sharing read access only.
  platform::FileHandle file = platform::Native().OpenFile(
      path.c_str(), platform::Access::Write, platform::Disposition::OpenExisting, false);
  ASSERT_NE(file, nullptr) << "cannot hold the file open";
  impl_->held.push_back(file);
}

bool MakeSparseFile(const std::u16string& path, std::uint64_t size) {
  // The C++ library's resize_file stops at 32 bits here; the file system call does not.
  const std::wstring wide(path.begin(), path.end());
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool made = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return made;
}

bool MoveBehindLink(const std::u16string&, const std::u16string&) {
  // The tests make links natively only.
  return false;
}

}  // namespace halyard::test
