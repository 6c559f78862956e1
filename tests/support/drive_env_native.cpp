// The drive environment on Linux: temporary folders in the emulated platform's drive table.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "platform/emulated/emulated_platform.h"
#include "support/drive_env.h"
#include "support/log_capture.h"

namespace halyard::test {
namespace fs = std::filesystem;

struct DriveEnv::Impl {
  fs::path base;
  std::map<char, platform::DriveType> types;
};

namespace {
std::atomic<int> environments{0};
}

DriveEnv::DriveEnv() : impl_(new Impl) {
  auto& emulation = platform::EmulatedPlatform::Instance();
  emulation.UnmountAll();
  impl_->base = fs::temp_directory_path() / ("halyard-drives-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(environments.fetch_add(1)));
  fs::remove_all(impl_->base);
  fs::create_directories(impl_->base);
}

DriveEnv::~DriveEnv() {
  platform::EmulatedPlatform::Instance().UnmountAll();
  std::error_code ec;
  fs::remove_all(impl_->base, ec);
  delete impl_;
}

bool DriveEnv::Available(char, platform::DriveType) {
  return true;
}

std::u16string DriveEnv::Mount(char letter, platform::DriveType type) {
  const fs::path folder = impl_->base / std::string(1, letter);
  fs::create_directories(folder);
  platform::EmulatedPlatform::Instance().MountDrive(letter, type, folder);
  mounted_.insert(letter);
  impl_->types[letter] = type;
  return std::u16string{static_cast<char16_t>(letter), u':', u'\\'};
}

std::string DriveEnv::ChildDriveTable() const {
  static const std::map<platform::DriveType, std::string> kNames = {
      {platform::DriveType::Removable, "removable"},
      {platform::DriveType::Fixed, "fixed"},
      {platform::DriveType::Remote, "remote"},
      {platform::DriveType::CdRom, "cdrom"},
      {platform::DriveType::RamDisk, "ramdisk"}};
  std::string table;
  for (const auto& [letter, type] : impl_->types) {
    if (!table.empty()) table += ';';
    table += std::string(1, letter) + "=" + kNames.at(type) + ":" +
             (impl_->base / std::string(1, letter)).string();
  }
  return table;
}

void DriveEnv::HoldOpenForWriting(const std::u16string& path) {
  platform::EmulatedPlatform::Instance().HoldOpenForWriting(path.c_str());
}

bool MakeSparseFile(const std::u16string& path, std::uint64_t size) {
  const auto host = platform::EmulatedPlatform::Instance().HostPath(path.c_str());
  if (!host) return false;
  std::error_code error;
  { std::ofstream create(*host, std::ios::binary); }
  fs::resize_file(*host, size, error);
  return !error;
}

bool MoveBehindLink(const std::u16string& entry, const std::u16string& elsewhere) {
  auto& emulation = platform::EmulatedPlatform::Instance();
  const auto from = emulation.HostPath(entry.c_str());
  const auto to = emulation.HostPath(elsewhere.c_str());
  if (!from || !to) return false;
  std::error_code error;
  fs::rename(*from, *to, error);
  if (!error) fs::create_symlink(*to, *from, error);
  return !error;
}

}  // namespace halyard::test
