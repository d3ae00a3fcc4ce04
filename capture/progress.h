// progress.h -- a progress line on stderr: frames done of total, frames per second, time left
#pragma once

void progress_start(long total);  // in place on a terminal, plain lines every few seconds otherwise
void progress_update(long done);
void progress_finish(long done);  // the last line, and the line break a terminal needs
