// win_main.cpp -- the demo's entry point on Windows
#include "runtime/driver.h"
#include <stdlib.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  return demo_main(__argc, __argv);  // the C runtime's split of the command line
}
