#include "output.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>

#include "report.h"

namespace {
// The program's own, so stdio needs no heap and no look at what stdout is,
// and fully buffered even on a terminal, so the greeting leaves in one
// write. glibc writes straight through a buffer of under 128 bytes.
char buffer[BUFSIZ];

// A failure that left errno at 0, as a wide-oriented stream's does;
// write_error names it as one.
constexpr int unnamed = -1;

// What a call that answered result left in errno, which the caller cleared
// before it: 0 after success, and never 0 after a failure.
int failure(int result) {
    if (result != EOF) {
        return 0;
    }
    return errno > 0 ? errno : unnamed;
}
}  // namespace

void prepare_output() {
    if (signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
        // A sandbox may refuse the disposition; a blocked signal makes the
        // write fail with EPIPE just the same. Refused that too, there is
        // nothing left to try. The set is static: zeroed, it is glibc's
        // empty set without an import of sigemptyset, and off the stack it
        // needs no canary.
        static sigset_t pipe;
        (void)sigaddset(&pipe, SIGPIPE);
        (void)sigprocmask(SIG_BLOCK, &pipe, nullptr);
    }
    (void)std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void finish_output(int put_result) {
    int err = failure(put_result);
    errno = 0;
    const int flushed = failure(std::fflush(stdout));
    if (err == 0) {
        err = flushed;
    }
    // Some file systems report a failed write only at close. Closing the
    // stream also means nothing of it is ever flushed into whatever takes
    // descriptor 1 next.
    errno = 0;
    const int closed = failure(std::fclose(stdout));
    // Only a descriptor that was never open fails both the write and the
    // close with EBADF; one open for reading only fails the write with
    // EBADF but closes. A write that failed otherwise, or that stored the
    // greeting, is never excused by what close says.
    if (closed == EBADF && err == EBADF) {
        return;
    }
    if (err == 0) {
        err = closed;
    }
    if (err != 0 && err != EPIPE) {
        write_error(err);
    }
}
