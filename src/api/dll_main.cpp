// The entry point does nothing beyond the run-time library's own start-up: there is no state to
// set up, and loading the library touches no file.
#ifdef _WIN32
extern "C" int __stdcall DllMain(void* /*instance*/, unsigned long /*reason*/, void* /*reserved*/) {
  return 1;
}
#endif
