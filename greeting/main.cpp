#include <cstdio>

#include "c_string.h"
#include "output.h"

namespace {
// Its own line feed, and puts adds another: a line and an empty line.
constexpr Text greeting = text("Hello, World\n");
}  // namespace

int main() {
    prepare_output();
    // Never released: the process ends right after.
    char* s = CString(greeting);
    finish_output(std::puts(s));
    return 0;
}
