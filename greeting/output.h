#pragma once

// A reader that has gone away makes writes fail with EPIPE instead of
// killing the process.
void ignore_broken_pipe();

// Flushes standard output and ends the process with a fatal report if
// put_result (what puts answered) or the flush shows a write error. A reader
// that has gone (EPIPE) or a closed standard output (EBADF) is not an error:
// the output was thrown away on purpose.
void finish_output(int put_result);
