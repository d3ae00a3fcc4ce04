// fuzz_extensions.cpp -- extension-list matching over arbitrary lists and names
#include "gfx/extensions.h"
#include <stdint.h>
#include <string.h>
#include <string>

// The input is split at its first zero byte into a name and a list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string bytes((const char *)data, size);
  size_t split = bytes.find('\0');
  std::string name = bytes.substr(0, split);
  std::string list = split == std::string::npos ? std::string() : bytes.substr(split + 1);
  list = list.substr(0, strlen(list.c_str()));
  int equal = token_equal_in_list(list.c_str(), name.c_str());
  int ends = token_in_list(list.c_str(), name.c_str());
  if (equal && !name.empty() && !ends) __builtin_trap();  // a whole token also ends a token
  return 0;
}
