// linux_main.cpp -- the demo's entry point on Linux
#include "runtime/driver.h"

int main(int argc, char **argv) { return demo_main(argc, argv); }
