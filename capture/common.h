// common.h -- the clock and the temporary files that the capture program's outputs share
#pragma once

// Seconds on the monotonic clock, for timings and progress.
double common_seconds(void);
// Makes an empty hidden file in the directory of `path`, named into `temp`, for an output that
// takes the name `path` only once it is complete; 1 when made.
int common_temp_beside(const char *path, char *temp, int temp_size);
// Gives `from` the name `to`, in place of a file of that name; 1 when done.
int common_rename_over(const char *from, const char *to);
