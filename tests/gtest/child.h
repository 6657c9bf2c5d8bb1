#pragma once
// A function run in a forked child, and how a child ended.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace child {

// How a child ended: its exit status (-1 when a signal ended it), what
// reached the test's end of its standard output, and its standard error.
struct Outcome {
    int status = -1;
    int signal = 0;  // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// All that fd gives until its end.
std::string read_all(int fd);

// Reads err_fd, unless it is -1, to its end and closes it, then waits for
// pid.
Outcome collect(pid_t pid, int err_fd);

// Runs call in a forked child whose standard error is a pipe, so that no
// file is needed anywhere (GoogleTest's death tests write theirs under
// /tmp, whatever TMPDIR says). A call that returns ends with status 99.
template <typename Call>
Outcome in_fork(Call call) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        (void)close(p[0]);
        (void)close(p[1]);
        return {};
    }
    if (pid == 0) {
        (void)dup2(p[1], STDERR_FILENO);
        call();
        _exit(99);
    }
    (void)close(p[1]);
    return collect(pid, p[0]);
}

}  // namespace child
