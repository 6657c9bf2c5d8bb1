#pragma once
// What every test file shares: a function run in a forked child and how
// the child ended, files read whole, and the rows of a test table named by
// their names.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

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

// The bytes of a file; if it cannot be read, a text that says so, which
// every comparison with it then shows.
std::string file_bytes(const char* path);

// Where a sandboxed builder wants temporary files: TMPDIR, else /tmp.
std::string temp_dir();

// A line of expected_reports: an exit status and the report line, with its
// line feed, that the program may end with.
struct Report {
    int status = 0;
    std::string line;
    bool operator==(const Report&) const = default;
};
std::vector<Report> expected_reports(const char* path);

}  // namespace child

// The name of a table's row, for GoogleTest's listing; each file gives
// GoogleTest a PrintTo for its rows, which names them in failures too.
namespace table {

template <typename Row>
std::string name_of(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

}  // namespace table
