#include <cerrno>
#include <cstdio>

#include "c_string.h"
#include "output.h"
#include "text.h"

namespace {
// Its own line feed, and puts adds another: a line and an empty line.
constexpr Text greeting = text("Hello, World\n");

// The greeting's block is never released: the process ends right after.
// Held here, it stays reachable to the end, so that no leak checker has a
// leak to report; volatile, so that no optimiser drops the store.
const char* volatile kept = nullptr;
}  // namespace

int main() {
    prepare_output();
    kept = CString(greeting);
    // puts may fail without naming an error: only a cleared errno tells.
    errno = 0;
    finish_output(std::puts(kept));
    return 0;
}
