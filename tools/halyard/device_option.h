// --device DIR: on Linux, names DIR as the removable drive E: of the emulated Windows in the
// environment variable the library takes its drive table from (a media file's own folder needs
// no drive: Linux paths are taken as they are). On Windows the device is a real drive and the
// option is refused.
#pragma once

#include "command.h"

namespace halyard::tool {

bool ApplyDeviceOption(Args& args);

}  // namespace halyard::tool
