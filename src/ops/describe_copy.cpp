#include "ops/describe_copy.h"

#include <array>
#include <string_view>

#include "platform/file.h"
#include "platform/platform.h"
#include "text/fixed_string.h"
#include "text/four_cc.h"

namespace halyard::ops {

std::uint32_t FileTypeCode(const char16_t* path) {
  const std::u16string_view text(path, Length16(path));
  const std::size_t dot = text.rfind(u'.');
  FixedString<512> extension;
  if (dot != std::u16string_view::npos) (void)extension.Assign(text.substr(dot + 1));
  std::array<char, 5> ansi{};
  // Whatever a failed conversion left in the buffer is not looked at.
  if (platform::Current().WideToAnsi(extension.c_str(), -1, ansi.data(), 5) == 0) ansi.fill(0);
  return ExtensionCode({ansi[0], ansi[1], ansi[2], ansi[3]}, ByteOrder::BigEndian);
}

itdb::TrackDescription DescribeCopy(const char16_t* devicePath, const char16_t* title,
                                    std::uint32_t durationMs) {
  itdb::TrackDescription track;
  track.devicePath = std::u16string_view(devicePath, Length16(devicePath));
  track.title = std::u16string_view(title == nullptr ? u"" : title, Length16(title));
  track.durationMs = durationMs;
  track.fileType = FileTypeCode(devicePath);
  track.fileSize = FileSize(devicePath).value_or(0);
  return track;
}

}  // namespace halyard::ops
