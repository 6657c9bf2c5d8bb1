#pragma once

#include "text.h"

// Each ends the process with exit status 2 after one line on standard error.

// "fatal error: " msg
[[noreturn]] void fatal(Text msg);

// "fatal error: write error: " and the C library's text for err, or, for
// a number that names no error (0 or less), one fixed reason
[[noreturn]] void write_error(int err);

// "panic: runtime error: " err
[[noreturn]] void panic(Text err);
