// files.cpp -- files and directories as the tests that check written output need them
#include "tests/support/files.h"
#include <algorithm>
#include <png.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Loads files, streams, directory listings and PNGs whole into memory. stream_bytes does the
// reading for file_bytes, which asset_bytes builds on in turn. A failure to open comes back as an
// empty result, so a caller cannot tell an unreadable file from an empty one.
std::string temp_dir(void) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/xmas-test-XXXXXX";
  const char *made = mkdtemp(pattern);
  return made ? made : "";
}

std::vector<std::string> dir_files(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (d == NULL) return names;
  while (dirent *entry = readdir(d))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  closedir(d);
  // readdir promises no order; sorted names let a test compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string stream_bytes(FILE *stream) {
  std::string bytes;
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, got);
  return bytes;
}

std::string file_bytes(const std::string &path) {
  FILE *file = fopen(path.c_str(), "rb");
  if (file == NULL) return "";
  std::string bytes = stream_bytes(file);
  fclose(file);
  return bytes;
}

std::vector<std::string> text_lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line end still counts, and a closing one adds no empty line:
    // "a\n\nb\n" gives "a", "" and "b".
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<unsigned char> asset_bytes(const char *name) {
  std::string bytes = file_bytes(std::string(XMAS_ASSET_DIR) + "/" + name);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::vector<unsigned char> png_pixels(const std::string &path) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  std::vector<unsigned char> rgb;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
  // The format is set between the two calls because PNG_IMAGE_SIZE depends on it, three bytes a
  // pixel here, and the second call converts to it.
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, NULL, rgb.data(), 0, NULL)) rgb.clear();
  return rgb;
}

