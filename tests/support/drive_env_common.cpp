#include "support/drive_env.h"
#include "support/log_capture.h"

namespace halyard::test {

void DriveEnv::MakeDevice(const std::u16string& root,
                          std::optional<std::span<const std::byte>> database) {
  MakeFolder(Join(root, u"iPod_Control"));
  MakeFolder(Join(root, u"iPod_Control\\iTunes"));
  if (database) WriteBytes(DatabasePath(root), *database);
}

std::vector<std::u16string> DriveEnv::OwnLines(const LogCapture& log) const {
  std::vector<std::u16string> own;
  for (auto& line : log.Lines()) {
    bool foreign = false;
    for (char16_t letter = u'A'; letter <= u'Z' && !foreign; ++letter) {
      if (mounted_.count(static_cast<char>(letter)) != 0) continue;
      const char16_t root[] = {letter, u':', u'\\', u'\r', 0};
      foreign = line.find(root) != std::u16string::npos;
    }
    if (!foreign) own.push_back(std::move(line));
  }
  return own;
}

}  // namespace halyard::test
