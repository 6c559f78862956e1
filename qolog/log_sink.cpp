#include "log_sink.h"

#include <cstdio>
#include <cstdlib>

#include "text/utf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qolog {

namespace {

#ifdef _WIN32
std::FILE* OpenLogFile() {
  wchar_t path[MAX_PATH + 16] = {};
  SetLastError(ERROR_SUCCESS);  // an empty variable returns 0 without setting an error
  const DWORD n = GetEnvironmentVariableW(L"QO_LOG_FILE", path, MAX_PATH);
  if (n >= MAX_PATH) return nullptr;
  if (n == 0) {
    if (GetLastError() != ERROR_ENVVAR_NOT_FOUND) return nullptr;  // set but empty: off
    const DWORD t = GetTempPathW(MAX_PATH, path);
    if (t == 0 || t >= MAX_PATH) return nullptr;
    wcscat(path, L"Qo_Log.log");
  }
  return _wfopen(path, L"ab");
}
#else
std::FILE* OpenLogFile() {
  const char* named = std::getenv("QO_LOG_FILE");
  if (named != nullptr) return named[0] == 0 ? nullptr : std::fopen(named, "ab");
  const char* tmp = std::getenv("TMPDIR");
  std::string path = (tmp != nullptr && tmp[0] != 0) ? tmp : "/tmp";
  path += "/Qo_Log.log";
  return std::fopen(path.c_str(), "ab");
}
#endif

}  // namespace

void Record(const std::u16string& text) {
#ifdef _WIN32
  OutputDebugStringW(reinterpret_cast<const wchar_t*>(text.c_str()));
#endif
  std::FILE* file = OpenLogFile();
  if (file == nullptr) return;
  const std::string bytes = halyard::ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace qolog
