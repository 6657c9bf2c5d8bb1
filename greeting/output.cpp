#include "output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "report.h"

void ignore_broken_pipe() {
    (void)std::signal(SIGPIPE, SIG_IGN);
}

void finish_output(int put_result) {
    int err = put_result == EOF ? errno : 0;
    if (std::fflush(stdout) == EOF && err == 0) {
        err = errno;
    }
    if (err == 0 || err == EPIPE || err == EBADF) {
        return;
    }
    const char* why = std::strerror(err);
    fatal(text("write error: "), Text{why, static_cast<std::int64_t>(std::strlen(why))});
}
