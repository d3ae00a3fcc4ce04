// tool_file.h -- what the asset tools share besides the PNG writer: an asset's bytes written out whole
#pragma once

// Writes `count` bytes to `path`; 1 on success, 0 on failure or when there is nothing to write.
int tool_file_write(const char *path, const unsigned char *bytes, long count);
