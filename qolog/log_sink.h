// Where Qo_Log's records go.
#pragma once

#include <string>

namespace qolog {

// Appends one record, UTF-8 encoded, to the log file: the file named by the environment variable
// QO_LOG_FILE, or Qo_Log.log in the temporary folder when it is unset; an empty QO_LOG_FILE turns
// the file off. On Windows each record also goes to OutputDebugStringW. The file is opened and
// closed per record, so nothing is held between calls and a host may delete the file any time.
void Record(const std::u16string& text);

}  // namespace qolog
