#pragma once
// What the tests share: a child process, started with the ends it is given
// (a function in a fork, or a program as a shell would start it, perhaps
// under strace), and how it ended.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// How a child ended: its exit status (-1 when a signal ended it), what
// reached the test's end of its standard output, and its standard error.
struct Ending {
    int status = -1;
    int signal = 0;  // the signal that ended it, or 0
    std::string out;
    std::string err;
};

std::string read_all(int fd);

// Reads err_fd to its end, closes it, and waits for pid.
Ending collect(pid_t pid, int err_fd);

// Runs call in a forked child whose standard error is a pipe, so that no
// file is needed anywhere (GoogleTest's death tests write theirs under
// /tmp, whatever TMPDIR says). A call that returns ends with status 99.
template <typename Call>
Ending in_child(Call call) {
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

// Cases are named in test listings and failures, not dumped as bytes: by
// name_of in the listing, and by a PrintTo beside each kind of case.
template <typename Case>
std::string name_of(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// The bytes of a file; if it cannot be read, a text that says so, which
// every comparison with it then shows.
std::string file_bytes(const char* path);

bool starts_with(const std::string& s, const std::string& head);

// A line of expected_reports: an exit status and the report line, with its
// line feed, that the program may end with.
struct Report {
    int status = 0;
    std::string line;
    bool operator==(const Report&) const = default;
};
std::vector<Report> expected_reports(const char* path);

// Where a sandboxed builder wants temporary files: TMPDIR, else /tmp.
std::string temp_dir();

// What the child gets as its standard output, and where the test reads
// back what reached it (-1: nowhere). A set-up that failed says why.
struct Ends {
    int child = -1;
    int back = -1;
    std::string failed = {};  // NOLINT(readability-redundant-member-init): designated initialisers
    bool here = true;         // false: this machine cannot have such an output
};

// Ends that failed to be made: what and errno's text.
Ends failure(const std::string& what);

Ends a_pipe();
Ends a_file();  // open for reading and writing, as 2<>file is
Ends a_terminal();
Ends a_socket();
Ends closed();
Ends reader_gone();
Ends read_end_of_a_pipe();
// The file at path opened with flags, with nothing to read back.
Ends opened(const char* path, int flags);

// Opens ends with open for a test: a machine without such an output skips
// the test, and any other failure fails it, saying why. The caller returns
// when the test is over.
void set_up(Ends (*open)(), Ends& ends);

// The program under test, and the strace that watches it ("" where there
// is none).
struct Program {
    const char* path;
    const char* strace;
};

// How the program is started, beyond its standard output. Every member has
// an initialiser, so that a designated initialiser may leave any out.
// NOLINTBEGIN(readability-redundant-member-init)
struct How {
    std::vector<std::string> via = {};  // a command that starts it
    std::vector<std::string> args = {};
    std::vector<std::string> env = {};  // its whole environment
};
// NOLINTEND(readability-redundant-member-init)

// Runs the program with out as its standard output and err as its standard
// error, and closes them. The child starts with no input, the broken-pipe
// signal at its default and no signal blocked, so that the program's own
// disposition is what is tested.
Ending run(const Program& p, const Ends& out, const Ends& err, const How& how = {});

// Why the program's system calls cannot be traced here, or null.
const char* cannot_trace(const Program& p);

struct Syscall {
    std::string name;
    std::string line;
};

struct Trace {
    Ending got;
    std::vector<Syscall> calls;  // from exec to exit
};

// One run under strace with options; how.env goes to the program alone.
Trace traced(const Program& p, const Ends& out, const Ends& err,
             const std::vector<std::string>& options, How how = {});

// The index of the first call whose line starts with head; calls.size() if
// there is none.
std::size_t find(const std::vector<Syscall>& calls, const std::string& head);

// strace's options that make calls[i] fail with err.
std::vector<std::string> failing(const std::vector<Syscall>& calls, std::size_t i,
                                 const std::string& err);

// What a call answered: the "= N" at the end of its line.
std::string answer(const std::string& line);

// The lines of the writes on descriptor fd.
std::vector<std::string> writes_to(const Trace& t, int fd);
