#pragma once

#include "text.h"

// Both end the process with exit status 2 after one line on standard error.

// "fatal error: " msg detail
[[noreturn]] void fatal(Text msg, Text detail = Text{nullptr, 0});

// "panic: runtime error: " err
[[noreturn]] void panic(Text err);
