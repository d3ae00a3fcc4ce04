// win_main.cpp -- the demo's entry point on Windows
#include "platform/platform.h"
#include "runtime/driver.h"
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  platform_streams_open();
  return demo_main();
}
