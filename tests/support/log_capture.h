// Captures what Qo_Log records during a test: points QO_LOG_FILE at a fresh temporary file and
// reads it back. Qo_Log records each text exactly as given, so Text() is the exact
// concatenation of every line in call order.
#pragma once

#include <string>
#include <vector>

namespace halyard::test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Everything recorded since construction or the last Clear().
  std::u16string Text() const;
  // Text() cut after each "\r" (keeping a "\n" that follows it); a record without a line end
  // runs into the next one, as it does in the log file.
  std::vector<std::u16string> Lines() const;
  bool Contains(std::u16string_view text) const;
  void Clear();

 private:
  std::string path_;
};

}  // namespace halyard::test
