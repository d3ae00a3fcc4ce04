// null_process.cpp -- the null system's machine: no memory or processor-time figures, folders, files or processes to be had
#include "platform/platform.h"

long process_resident_kb(void) { return 0; }
long process_peak_resident_kb(void) { return 0; }
double process_cpu_seconds(void) { return 0.0; }

int directory_make(const char *path) { return 0; }
int directory_remove(const char *path) { return 0; }
int file_temp_beside(const char *path, char *temp, int temp_size) { return 0; }
int file_rename_over(const char *from, const char *to) { return 0; }

int process_run_self(const char *const *arguments) { return -1; }
ProcessPipe *process_pipe_open(const char *const *arguments) { return NULL; }
int process_found(const char *program) { return 0; }
int process_pipe_write(ProcessPipe *pipe, const void *bytes, size_t size) { return 0; }
int process_pipe_close(ProcessPipe *pipe) { return -1; }
