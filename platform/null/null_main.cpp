// null_main.cpp -- the demo's entry point on the null system
#include "runtime/driver.h"

int main(int argc, char **argv) { return demo_main(argc, argv); }
