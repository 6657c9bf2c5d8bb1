#include "child.h"

#include <fcntl.h>
#include <stdlib.h>  // getenv, and the W* macros of a wait status as glibc gives them
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if SANITIZED
// The sanitizers' settings for every run of a test, by ctest or by hand:
// a request that the heap cannot serve answers null, as libc's does, for
// the code under test to report.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:detect_leaks=1";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
#endif

namespace child {

std::string read_all(int fd) {
    std::string s;
    char buf[4096];
    for (;;) {
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A pseudo-terminal whose last writer has gone answers EIO, not EOF.
        if (got <= 0) {
            return s;
        }
        s.append(buf, static_cast<std::size_t>(got));
    }
}

Outcome collect(pid_t pid, int err_fd) {
    Outcome e;
    if (err_fd >= 0) {
        e.err = read_all(err_fd);
        close(err_fd);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "waitpid: " << std::strerror(errno);
    } else if (WIFEXITED(status)) {
        e.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.signal = WTERMSIG(status);
    }
    return e;
}

std::string file_bytes(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::string("<cannot read ") + path + ": " + std::strerror(errno) + ">";
    }
    std::string s = read_all(fd);
    close(fd);
    return s;
}

std::vector<Report> expected_reports(const char* path) {
    const std::string text = file_bytes(path);
    std::vector<Report> reports;
    for (std::size_t at = 0, end = 0; (end = text.find('\n', at)) != std::string::npos;
         at = end + 1) {
        const std::size_t space = text.find(' ', at);
        if (space == std::string::npos || space > end) {
            ADD_FAILURE() << path << ": not a status and a line: " << text.substr(at, end - at);
            continue;
        }
        reports.push_back(
            Report{std::stoi(text.substr(at, space - at)), text.substr(space + 1, end - space)});
    }
    return reports;
}

std::string temp_dir() {
    const char* dir = getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

}  // namespace child
