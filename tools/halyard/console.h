// The terminal the sample host prints to.
#pragma once

namespace halyard::tool {

// Makes the console show the UTF-8 the host prints (Windows); nothing elsewhere, where terminals
// take UTF-8 as it is.
void UseUtf8Console();

// While one lives, Ctrl-C does not end the program: it is noted, so that a copy in progress can
// stop through the library and leave the device as it was. Scopes do not nest.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // True once Ctrl-C was pressed inside the scope.
  [[nodiscard]] static bool Interrupted();
};

}  // namespace halyard::tool
