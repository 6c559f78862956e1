// The generated name of a media file copied onto the device: four capital letters from AAAA
// upward, a dot and the source's extension, such as AAAB.mp3.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "text/fixed_string.h"

namespace halyard::transfer {

// Turns `path`, which holds a folder ending with a backslash, into the path of the first name
// in the order AAAA, AAAB, ..., AAAZ, AABA, ..., ZZZZ for which no directory entry exists
// (a file or a folder, whatever the case of its letters, since the device's lookups ignore
// case and trailing dots and spaces). A lookup that fails counts as no entry. `extension` is
// appended after the dot unaltered, so an empty one leaves the name ending in a dot.
// `namesInUse` are further names to pass over: the file names that tracks of the database give in
// this folder, which a file missing from the device still holds (a second copy by that name
// would become the file of both tracks). They are compared as Windows compares names.
// When every name is taken, or the full path would not fit the buffer, `path` keeps the folder:
// the copy into it then fails.
void MakeDestinationName(DevicePath& path, std::u16string_view extension,
                         std::span<const std::u16string> namesInUse = {});

// The extension MakeDestinationName is given for a source file: the text after the last dot of
// the file name part of `sourcePath` (after its last '\' or '/'), letters in their own case;
// empty when the file name holds no dot.
[[nodiscard]] std::u16string_view SourceExtension(std::u16string_view sourcePath);

}  // namespace halyard::transfer
