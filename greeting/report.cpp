#include "report.h"

#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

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

}  // namespace

void fatal(Text msg) {
    report(text("fatal error: "), msg);
}

void write_error(int err) {
    // perror names the error as strerror would and writes the line at once;
    // it needs neither strerror nor strlen, each an import paid at start.
    errno = err;
    std::perror("fatal error: write error");
    _exit(2);
}

void panic(Text err) {
    report(text("panic: runtime error: "), err);
}
