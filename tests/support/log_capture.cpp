#include "support/log_capture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace halyard::test {
namespace {

// An empty path turns Qo_Log's file off.
void SetLogFile(const std::string& path) {
#ifdef _WIN32
  const std::u16string wide = FromUtf8(path);
  SetEnvironmentVariableW(L"QO_LOG_FILE", reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
  ::setenv("QO_LOG_FILE", path.c_str(), 1);
#endif
}

int counter = 0;

// Tests run as parallel processes, and their heaps can hand out the same addresses (the
// AddressSanitizer's heap sits at a fixed address): the process id keeps their log files apart.
unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

}  // namespace

LogCapture::LogCapture() {
  const auto dir = std::filesystem::temp_directory_path();
  path_ = (dir / ("halyard-log-" + std::to_string(ProcessId()) + "-" + std::to_string(++counter) +
                  "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xFFFFFF) + ".txt"))
              .string();
  std::filesystem::remove(path_);
  SetLogFile(path_);
}

LogCapture::~LogCapture() {
  // Later log lines go nowhere rather than into a file of the machine.
  SetLogFile("");
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

std::u16string LogCapture::Text() const {
  std::ifstream in(path_, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return FromUtf8(bytes.str());
}

std::vector<std::u16string> LogCapture::Lines() const {
  const std::u16string text = Text();
  std::vector<std::u16string> lines;
  std::u16string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    line.push_back(text[i]);
    if (text[i] == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') line.push_back(text[++i]);
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool LogCapture::Contains(std::u16string_view text) const {
  return Text().find(text) != std::u16string::npos;
}

void LogCapture::Clear() {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace halyard::test
