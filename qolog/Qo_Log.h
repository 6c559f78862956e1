/*
 * Qo_Log: the logging library that Qo_Halyard writes its diagnostic lines to.
 *
 * Each text is recorded exactly as given, in call order: no prefix, no time stamp, no line end
 * added. On Windows both functions are exported by ordinal only (LogText @1, LogFormat @2).
 */
#ifndef QO_LOG_H
#define QO_LOG_H

#ifdef _WIN32
typedef wchar_t QoLogChar;
#define QO_LOG_CALL __cdecl
#if defined(QO_LOG_BUILDING)
#define QO_LOG_API
#else
#define QO_LOG_API __declspec(dllimport)
#endif
#else
#ifdef __cplusplus
typedef char16_t QoLogChar;
#else
#include <uchar.h>
typedef char16_t QoLogChar;
#endif
#define QO_LOG_CALL
#define QO_LOG_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Records a zero-terminated UTF-16 text unchanged. */
QO_LOG_API void QO_LOG_CALL LogText(const QoLogChar* text);
/* Records a printf-style UTF-16 format: "%s" takes a UTF-16 string, "%d" a 32-bit signed
   integer, "%%" is a percent sign. */
QO_LOG_API void QO_LOG_CALL LogFormat(const QoLogChar* format, ...);

#ifdef __cplusplus
}
#endif

#endif /* QO_LOG_H */
