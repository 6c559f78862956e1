// Texts from the device as a terminal shows them: a title or a name cannot move the cursor or
// recolour the terminal.
#pragma once

#include <string>

namespace halyard::tool {

// `text` with its control characters (C0, DEL, C1) written as "\u001B".
std::string ShownText(const std::string& text);

}  // namespace halyard::tool
