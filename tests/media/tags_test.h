// The fixture of the tag tests: files written to E:\ and read back through KvGetFileTags.
#pragma once

#include <cstring>
#include <optional>

#include "media_test.h"
#include "tag_bytes.h"

namespace halyard::test::media {

class TagsTest : public MediaTest {
 protected:
  // The export's record for `bytes` written as E:\<name>; nothing when it returned 0, in which
  // case the record must be untouched.
  std::optional<MediaTags> TagsOf(std::u16string_view name, const Bytes& bytes) {
    return TagsAt(Put(name, bytes));
  }
  std::optional<MediaTags> TagsAt(const std::u16string& path) {
    MediaTags tags;
    std::memset(&tags, 0xA5, sizeof tags);
    tags.structSize = sizeof tags;
    MediaTags before = tags;
    if (KvGetFileTags(reinterpret_cast<const QoChar*>(path.c_str()), &tags) == 1) return tags;
    EXPECT_EQ(std::memcmp(&tags, &before, sizeof tags), 0) << "a failed call wrote the record";
    return std::nullopt;
  }
};

}  // namespace halyard::test::media
