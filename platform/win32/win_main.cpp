// win_main.cpp -- the demo's entry point on Windows
#include "runtime/driver.h"
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) { return demo_main(); }
