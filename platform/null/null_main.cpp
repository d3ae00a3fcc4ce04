// null_main.cpp -- the demo's entry point on the null system
#include "platform/platform.h"
#include "runtime/driver.h"

int main(int argc, char **argv) {
  platform_streams_open();
  return demo_main(argc, argv);
}
