// The drives a test runs on. Natively they are temporary folders mounted in the emulated
// platform's drive table; under Wine they are the letters that the Wine runner mapped to
// temporary folders (their names and types come from the environment). The same test code runs
// on both.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace halyard::test {

class LogCapture;

class DriveEnv {
 public:
  DriveEnv();
  ~DriveEnv();
  DriveEnv(const DriveEnv&) = delete;
  DriveEnv& operator=(const DriveEnv&) = delete;

  // True when a drive of that letter and type can be had here (always natively; under Wine
  // only the letters the runner made).
  static bool Available(char letter, platform::DriveType type);

  // An empty drive of `type` under `letter`; returns its root, such as u"E:\\".
  std::u16string Mount(char letter, platform::DriveType type);
  // Makes iPod_Control\iTunes on the drive, and iTunesDB holding `database` when given.
  void MakeDevice(const std::u16string& root,
                  std::optional<std::span<const std::byte>> database = std::nullopt);

  // What a child process of the test needs in HALYARD_EMULATED_DRIVES to see this environment's
  // drives: natively their table; under Wine nothing (children share the runner's letters).
  std::string ChildDriveTable() const;

  // Marks a file as held open for writing by another program until the environment ends.
  void HoldOpenForWriting(const std::u16string& path);

  // The log lines without those about drives this environment did not make (Wine has C: and
  // Z: of its own).
  std::vector<std::u16string> OwnLines(const LogCapture& log) const;

 private:
  struct Impl;
  Impl* impl_;
  std::set<char> mounted_;
};

// Files seen through the native backend, never through a test's fault wrapper.
std::u16string Join(std::u16string_view root, std::u16string_view tail);
std::u16string DatabasePath(std::u16string_view root);
bool WriteBytes(const std::u16string& path, std::span<const std::byte> bytes);
bool WriteText(const std::u16string& path, std::string_view text);
std::optional<std::vector<std::byte>> ReadBytes(const std::u16string& path);
bool Exists(const std::u16string& path);
bool IsFolder(const std::u16string& path);
bool MakeFolder(const std::u16string& path);
bool RemoveFile(const std::u16string& path);
// A file of `size` bytes that takes no room (a sparse file of zeros), for sizes no test copies.
bool MakeSparseFile(const std::u16string& path, std::uint64_t size);
// Moves the file or folder `entry` to `elsewhere` and leaves a symbolic link to it in its place.
// False where the tests cannot make links (under Wine); natively it always can.
bool MoveBehindLink(const std::u16string& entry, const std::u16string& elsewhere);
std::vector<std::byte> Bytes(std::string_view text);

}  // namespace halyard::test

namespace halyard::test {
// UTF-8 to UTF-16, for building expected log text.
std::u16string Utf16(std::string_view utf8);
}  // namespace halyard::test
