// The suite's main: log lines go nowhere unless a test captures them.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  SetEnvironmentVariableW(L"QO_LOG_FILE", L"");
#else
  ::setenv("QO_LOG_FILE", "", 1);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
