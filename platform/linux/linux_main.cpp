// linux_main.cpp -- the demo's entry point on Linux
#include "platform/platform.h"
#include "runtime/driver.h"

int main(int argc, char **argv) {
  platform_streams_open();
  return demo_main(argc, argv);
}
