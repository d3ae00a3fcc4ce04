// keep_modules.cpp -- preloaded in sanitizer runs: no library is unloaded before the leak check,
// so what a driver keeps for the whole process is still reachable from it and named in reports
extern "C" int dlclose(void *handle) {
  (void)handle;
  return 0;
}
