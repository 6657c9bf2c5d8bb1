#include "child_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>  // mkostemp
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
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

Ending collect(pid_t pid, int err_fd) {
    Ending e;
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

bool starts_with(const std::string& s, const std::string& head) {
    return s.rfind(head, 0) == 0;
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
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

namespace {

// A new empty file under temp_dir(), open for reading and writing, its path
// in path; -1 after a failure that the test is told of.
int temp_file(std::string& path) {
    path = temp_dir() + "/greeting_test.XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    EXPECT_GE(fd, 0) << "no temporary file in " << temp_dir() << ": " << std::strerror(errno);
    return fd;
}

// A NULL-terminated array of pointers into words, for exec.
std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> p(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), p.begin(), [](std::string& w) { return w.data(); });
    return p;
}

}  // namespace

Ends failure(const std::string& what) {
    return Ends{-1, -1, what + ": " + std::strerror(errno)};
}

Ends a_pipe() {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        return failure("pipe2");
    }
    // The child's output is small enough to sit in the pipe until read.
    return Ends{p[1], p[0]};
}

Ends a_file() {
    std::string path;
    const int fd = temp_file(path);
    if (fd < 0) {
        return failure("no temporary file in " + temp_dir());
    }
    // A second open, so that reading back starts at the beginning.
    const int back = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    unlink(path.c_str());
    return Ends{fd, back};
}

Ends a_terminal() {
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    // Raw, so the line discipline hands over the bytes as written. A chroot
    // without /dev/pts has no pseudo-terminal to give.
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        Ends none = failure("no pseudo-terminal: openpty");
        none.here = false;
        return none;
    }
    return Ends{slave, master};
}

Ends a_socket() {
    int s[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) != 0) {
        return failure("socketpair");
    }
    return Ends{s[0], s[1]};
}

Ends opened(const char* path, int flags) {
    const int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) {
        return failure(std::string("open ") + path);
    }
    return Ends{fd, -1};
}

Ends closed() {
    return Ends{};
}

Ends reader_gone() {
    const Ends p = a_pipe();
    if (p.back >= 0) {
        close(p.back);
    }
    return Ends{p.child, -1, p.failed};
}

Ends read_end_of_a_pipe() {
    const Ends p = a_pipe();
    if (p.child >= 0) {
        close(p.child);
    }
    return Ends{p.back, -1, p.failed};
}

void set_up(Ends (*open)(), Ends& ends) {
    ends = open();
    if (!ends.here) {
        GTEST_SKIP() << ends.failed;
    }
    ASSERT_EQ(ends.failed, "");
}

Ending run(const Program& p, const Ends& out, const Ends& err, const How& how) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    for (const auto& [fd, ends] : {std::pair{1, &out}, std::pair{2, &err}}) {
        if (ends->child < 0) {
            posix_spawn_file_actions_addclose(&fa, fd);
        } else {
            posix_spawn_file_actions_adddup2(&fa, ends->child, fd);
        }
    }

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &sigs);
    sigemptyset(&sigs);
    posix_spawnattr_setsigmask(&attr, &sigs);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> words = how.via;
    words.emplace_back(p.path);
    words.insert(words.end(), how.args.begin(), how.args.end());
    std::vector<std::string> vars = how.env;
    if (SANITIZED) {
        // The sanitizer's settings belong to the build, not to the case.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) {
                vars.push_back(std::string(name) + "=" + value);
            }
        }
    }
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(vars);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    Ending e;
    for (const Ends* ends : {&out, &err}) {
        if (ends->child >= 0) {
            close(ends->child);
        }
    }
    if (rc != 0) {
        ADD_FAILURE() << argv[0] << ": " << std::strerror(rc);
    } else {
        // Read once the child has gone: a file has its end before then. What
        // it writes is far less than a pipe holds.
        e = collect(pid, -1);
    }
    for (auto [ends, into] : {std::pair{&out, &e.out}, std::pair{&err, &e.err}}) {
        if (ends->back >= 0) {
            *into = read_all(ends->back);
            close(ends->back);
        }
    }
    EXPECT_EQ(e.signal, 0) << "killed by signal " << e.signal;
    return e;
}

const char* cannot_trace(const Program& p) {
    if (std::string(p.strace).empty()) {
        return "strace is not installed";
    }
    if (SANITIZED) {
        return "a sanitizer's runtime makes system calls of its own";
    }
    // A sandbox, or a tracer of this test, may refuse ptrace; any other
    // failure of strace is the test's to report.
    static const std::string refused = [&p] {
        const Ending e = run(p, closed(), a_pipe(), {.via = {p.strace, "-qq", "-o", "/dev/null"}});
        const bool eperm = e.err.find("ptrace") != std::string::npos &&
                           e.err.find("Operation not permitted") != std::string::npos;
        return eperm ? "ptrace is refused here: " + e.err.substr(0, e.err.find('\n'))
                     : std::string();
    }();
    return refused.empty() ? nullptr : refused.c_str();
}

Trace traced(const Program& p, const Ends& out, const Ends& err,
             const std::vector<std::string>& options, How how) {
    Trace t;
    std::string path;
    const int fd = temp_file(path);
    if (fd < 0) {
        return t;
    }
    std::vector<std::string> via{p.strace, "-qq", "-o", path};
    via.insert(via.end(), options.begin(), options.end());
    // The program's environment, not strace's: a preloaded library is for
    // the program alone.
    for (const std::string& var : how.env) {
        via.insert(via.end(), {"-E", var});
    }
    how.env.clear();
    via.insert(via.end(), how.via.begin(), how.via.end());
    how.via = via;
    t.got = run(p, out, err, how);
    const std::string text = read_all(fd);
    close(fd);
    unlink(path.c_str());
    std::size_t at = 0;
    for (std::size_t end = 0; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        const std::size_t paren = line.find('(');
        // Signals and the exit are told in lines of their own.
        if (paren != std::string::npos && line[0] != '+' && line[0] != '-') {
            t.calls.push_back(Syscall{line.substr(0, paren), line});
        }
    }
    return t;
}

std::size_t find(const std::vector<Syscall>& calls, const std::string& head) {
    return static_cast<std::size_t>(
        std::find_if(calls.begin(), calls.end(),
                     [&](const Syscall& c) { return starts_with(c.line, head); }) -
        calls.begin());
}

// The n-th call of its name, counted from 1, as strace counts them.
std::vector<std::string> failing(const std::vector<Syscall>& calls, std::size_t i,
                                 const std::string& err) {
    const auto n = std::count_if(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 [&](const Syscall& c) { return c.name == calls[i].name; });
    return {"-e", "inject=" + calls[i].name + ":error=" + err + ":when=" + std::to_string(n)};
}

std::string answer(const std::string& line) {
    return line.substr(line.rfind('='));
}

std::vector<std::string> writes_to(const Trace& t, int fd) {
    std::vector<std::string> writes;
    for (const Syscall& c : t.calls) {
        if (starts_with(c.line, "write(" + std::to_string(fd) + ",") ||
            starts_with(c.line, "writev(" + std::to_string(fd) + ",")) {
            writes.push_back(c.line);
        }
    }
    return writes;
}
