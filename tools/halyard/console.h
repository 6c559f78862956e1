// The terminal the sample host prints to.
#pragma once

namespace halyard::tool {

// Makes the console show the UTF-8 the host prints (Windows); nothing elsewhere, where terminals
// take UTF-8 as it is.
void UseUtf8Console();

}  // namespace halyard::tool
