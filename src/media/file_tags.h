// What a media file on the computer says about itself: the work behind KvGetFileTags.
#pragma once

#include <cstdint>
#include <optional>

#include "Qo_Halyard.h"

namespace halyard::media {

// Inspects the file at `path` as KvGetFileInfo does, except that an .m4b file inspects as MP4,
// then reads its tags. True with every field of `tags` but structSize filled (what the file does
// not carry is empty or 0); false with `tags` untouched when the file does not inspect. A
// damaged tag never fails the call: it gives what could be read of it.
[[nodiscard]] bool ReadFileTags(const char16_t* path, MediaTags& tags);

// The media kind bits of a file: its MP4 stik item when it names a kind, else an audiobook for
// .m4b, a movie for a file with video, music for the rest.
[[nodiscard]] std::uint32_t MediaKind(std::optional<std::uint32_t> mediaType, bool m4b,
                                      bool hasVideo);

}  // namespace halyard::media
