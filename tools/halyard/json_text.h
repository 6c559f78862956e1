// JSON output for the commands that print records (--json): one object per record, strings
// escaped, so that scripts read the host's output without parsing tables.
#pragma once

#include <string>
#include <string_view>

namespace halyard::tool {

// `utf8` as a JSON string literal, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace halyard::tool
