#include "ops/operations.h"
#include "transfer/copy_with_progress.h"

namespace halyard::ops {

std::int32_t CopyFile(const char16_t* sourcePath, const char16_t* destinationPath,
                      platform::WindowHandle progressWindow) {
  return transfer::CopyWithProgress(sourcePath, destinationPath, progressWindow,
                                    transfer::kCopyProgressMessage)
             ? 1
             : 0;
}

}  // namespace halyard::ops
