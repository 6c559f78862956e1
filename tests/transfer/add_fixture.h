// A device on the removable drive E: and media files on the fixed drive H:, for the tests of the
// add operation. Every add runs through a FaultPlatform, so a test can arm faults, fix the
// volume figures or read the calls made.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "support/db_builder.h"
#include "support/db_checker.h"
#include "support/drive_env.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"
#include "support/log_capture.h"

namespace halyard::test {

// Every file and folder under a root: folders end in '\' and have no bytes.
using Tree = std::map<std::u16string, std::optional<std::vector<std::byte>>>;

inline void Walk(const std::u16string& folder, Tree& tree) {
  std::vector<std::pair<std::u16string, std::uint32_t>> entries;
  platform::Native().ListFolder(folder.c_str(),
                                [&](const char16_t* name, std::uint32_t attributes) {
                                  entries.emplace_back(name, attributes);
                                });
  for (const auto& [name, attributes] : entries) {
    const std::u16string path = folder + name;
    if ((attributes & platform::kAttributeDirectory) != 0) {
      tree[path + u"\\"] = std::nullopt;
      Walk(path + u"\\", tree);
    } else {
      tree[path] = ReadBytes(path);
    }
  }
}

inline Tree Snapshot(const std::u16string& root) {
  Tree tree;
  Walk(root, tree);
  return tree;
}

// One line per entry with its size, for failure messages.
inline std::string Describe(const Tree& tree) {
  std::string text;
  for (const auto& [path, bytes] : tree) {
    text += std::string(path.begin(), path.end());
    if (bytes) text += " (" + std::to_string(bytes->size()) + " bytes)";
    text += "\n";
  }
  return text;
}

inline const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}
inline const QoChar* Q(const char16_t* text) {
  return reinterpret_cast<const QoChar*>(text);
}

inline std::u16string FromQo(const QoChar* text) {
  std::u16string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}

// Bytes that differ from block to block, so a block written twice or dropped shows.
inline std::vector<std::byte> Pattern(std::size_t size) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<std::byte>((i * 13 + i / 4099) & 0xFF);
  }
  return bytes;
}

class AddFixture {
 public:
  AddFixture() = default;

  // The device's database: two tracks (ids 1 and 2) in `dataSetCount` data sets.
  static ByteVector TwoTracks(int dataSetCount = 3) {
    DatabaseShape shape;
    shape.dataSetCount = dataSetCount;
    shape.tracks = SimpleTracks(2);
    return BuildDatabase(shape).bytes;
  }

  void MakeDevice(const ByteVector& database) { env.MakeDevice(root, database); }
  void MakeMusicFolders() {
    MakeFolder(root + u"iPod_Control\\Music");
    MakeFolder(root + u"iPod_Control\\Music\\F23");
  }
  // A media file of `size` bytes on H:.
  std::u16string Source(std::u16string_view name, std::size_t size) {
    const std::u16string path = media + std::u16string(name);
    EXPECT_TRUE(WriteBytes(path, Pattern(size)));
    return path;
  }

  // KvWriteMusicEx through `faults`, with drive E:\ unless told otherwise.
  std::int32_t Add(const std::u16string& source, const char16_t* title, TrackEntry* entry,
                   const char16_t* drive, QoWindow window = nullptr, DeviceSpace* space = nullptr,
                   std::int32_t durationMs = 1000) {
    const std::int32_t result = test::WithPlatform(faults, [&] {
      return KvWriteMusicEx(Q(source), Q(title), durationMs, Q(drive), entry, window, space);
    });
    return result;
  }
  std::int32_t Add(const std::u16string& source, TrackEntry* entry = nullptr) {
    return Add(source, u"Song", entry, root.c_str());
  }

  std::vector<std::u16string> Lines() const { return env.OwnLines(log); }
  ByteVector Database() const { return ReadBytes(DatabasePath(root)).value_or(ByteVector{}); }

  DriveEnv env;
  std::u16string root = env.Mount('E', platform::DriveType::Removable);
  std::u16string media = env.Mount('H', platform::DriveType::Fixed);
  std::u16string music = root + u"iPod_Control\\Music\\";
  std::u16string copies = root + u"iPod_Control\\Music\\F23\\";
  platform::FaultPlatform faults{platform::Native()};
  LogCapture log;
};

}  // namespace halyard::test
