#include "report.h"

#include <string.h>  // strerror_r: POSIX's, not C++'s
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "text.h"

namespace {

iovec iov(Text t) {
    // Casting away const is writev's own interface; it only reads.
    return iovec{const_cast<char*>(t.data), static_cast<std::size_t>(t.len)};
}

// One writev, so the line is not interleaved with other writers, and _exit,
// so nothing left in stdio's buffers goes out after it. It never returns,
// so a stack canary would guard nothing; its load alone imports the
// loader's __stack_chk_guard on some architectures. Kept out of line, so
// that no caller that returns inherits its array.
[[noreturn, gnu::noinline]] __attribute__((no_stack_protector)) void report(Text head, Text msg) {
    const iovec line[] = {iov(head), iov(msg), iov(text("\n"))};
    // A report that cannot be written leaves nothing more to tell.
    [[maybe_unused]] const ssize_t written = writev(STDERR_FILENO, line, 3);
    _exit(2);
}

// The C library's text for err, as perror gives it: GNU's strerror_r, which
// perror itself calls, needs no heap and no stream, whatever descriptor 2
// is. The buffer is used only for an error it has no text for; static, it
// needs no canary.
Text describe(int err) {
    static char unknown[32];
    const char* desc = strerror_r(err, unknown, sizeof unknown);
    // Counted through volatile, so that no optimiser makes the loop a call
    // of strlen: an import paid at every start.
    const volatile char* at = desc;
    std::int64_t n = 0;
    while (at[n] != '\0') {
        ++n;
    }
    return Text{desc, n};
}

}  // namespace

void fatal(Text msg) {
    report(text("fatal error: "), msg);
}

void write_error(int err) {
    // strerror's text for 0 is "Success", and a negative number names nothing.
    report(text("fatal error: write error: "),
           err > 0 ? describe(err) : text("The C library named no error"));
}

void panic(Text err) {
    report(text("panic: runtime error: "), err);
}
