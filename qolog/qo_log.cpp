// The two exports of Qo_Log. Nothing here may throw into the caller.
#include "Qo_Log.h"

#include <cstdarg>

#include "log_format.h"
#include "log_sink.h"

extern "C" QO_LOG_API void QO_LOG_CALL LogText(const QoLogChar* text) {
  try {
    std::u16string record;
    if (text != nullptr) {
      for (const QoLogChar* p = text; *p != 0; ++p) record.push_back(static_cast<char16_t>(*p));
    }
    qolog::Record(record);
  } catch (...) {  // out of memory: the record is lost, the host goes on
  }
}

extern "C" QO_LOG_API void QO_LOG_CALL LogFormat(const QoLogChar* format, ...) {
  std::va_list args;
  va_start(args, format);
  try {
    qolog::Record(qolog::ExpandFormat(format, args));
  } catch (...) {  // out of memory: the record is lost, the host goes on
  }
  va_end(args);
}
