#pragma once

#include <cstdint>

#include "text.h"

// A block of at least size bytes from libc's heap; never null. A request
// that libc cannot serve ends the process with a fatal report.
[[nodiscard]] void* cmalloc(std::uint64_t size);

// A NUL-terminated copy of s in a fresh block from cmalloc. The caller owns
// it; only libc's free may release it. A text of 2^30 bytes or more ends the
// process with a run-time error.
[[nodiscard]] char* CString(Text s);
