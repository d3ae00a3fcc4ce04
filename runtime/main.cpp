// main.cpp -- the demo's entry point
#include "runtime/driver.h"

int main(int argc, char **argv) { return demo_main(); }
