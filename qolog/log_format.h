// Expands Qo_Log's printf-style formats.
#pragma once

#include <cstdarg>
#include <string>

#include "Qo_Log.h"

namespace qolog {

// "%s" takes a UTF-16 string (a null pointer prints "(null)"), "%d" a 32-bit signed integer,
// "%%" a percent sign; any other character, and an unknown conversion, is copied as it stands.
std::u16string ExpandFormat(const QoLogChar* format, std::va_list args);

}  // namespace qolog
