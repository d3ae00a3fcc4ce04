// win_main.cpp -- the demo's entry point on Windows
#include "platform/platform.h"
#include "runtime/driver.h"
#include <stdlib.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  platform_streams_open();
  return demo_main(__argc, __argv);  // the C runtime's split of the command line
}
