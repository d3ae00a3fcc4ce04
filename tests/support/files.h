// files.h -- files and directories as the tests that check written output need them
#pragma once
#include <stdio.h>
#include <string>
#include <vector>

std::string temp_dir(void);                               // a new empty directory under /tmp
std::vector<std::string> dir_files(const std::string &dir);  // sorted names, without . and ..
std::string stream_bytes(FILE *stream);                   // what is left of an open stream
std::string file_bytes(const std::string &path);          // the whole file; empty if unreadable
std::vector<std::string> text_lines(const std::string &text);  // without their line ends
std::vector<unsigned char> asset_bytes(const char *name); // a file of assets/ as committed
std::vector<unsigned char> png_pixels(const std::string &path);  // RGB, top row first; empty if unreadable
