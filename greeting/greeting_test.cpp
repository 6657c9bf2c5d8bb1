// The built program, started as a child the way a shell or a script would.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string greeting_bytes{0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x2C, 0x20,
                                 0x57, 0x6F, 0x72, 0x6C, 0x64, 0x0A, 0x0A};
const std::string ebadf_report = "fatal error: write error: Bad file descriptor\n";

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

struct Exit {
    int status;  // the wait status
    std::string err;
};

// Runs the program with out as its standard output (or none, when out is
// -1), under the command in via when there is one. The child starts with
// the broken-pipe signal at its default, so that the program's own
// disposition is what is tested.
Exit run(int out, const std::vector<std::string>& via, const std::vector<std::string>& args,
         const std::vector<std::string>& env) {
    int err_pipe[2];
    EXPECT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (out < 0) {
        posix_spawn_file_actions_addclose(&fa, 1);
    } else {
        posix_spawn_file_actions_adddup2(&fa, out, 1);
    }
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &sigs);
    sigemptyset(&sigs);
    posix_spawnattr_setsigmask(&attr, &sigs);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> words = via;
    words.emplace_back(GREETING_BIN);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> vars = env;
    if (SANITIZED) {
        // The sanitizer's settings belong to the build, not to the case.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) {
                vars.push_back(std::string(name) + "=" + value);
            }
        }
    }
    std::vector<char*> envp;
    envp.reserve(vars.size() + 1);
    for (auto& v : vars) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    close(err_pipe[1]);
    EXPECT_EQ(rc, 0);

    Exit e{};
    e.err = read_all(err_pipe[0]);
    close(err_pipe[0]);
    EXPECT_EQ(waitpid(pid, &e.status, 0), pid);
    return e;
}

// Cases are named in test listings and failures, not dumped as bytes: by
// name_of in the listing, and by a PrintTo beside each kind of case.
template <typename Case>
std::string name_of(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// What the child gets as its standard output, and where the test reads
// back what reached it (-1: nowhere).
struct Ends {
    int child = -1;
    int back = -1;
};

Ends a_pipe() {
    int p[2];
    EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
    // The child's output is small enough to sit in the pipe until read.
    return Ends{p[1], p[0]};
}

Ends a_file() {
    char path[] = "/tmp/greeting_test.XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // A second open, so that reading back starts at the beginning.
    const int back = open(path, O_RDONLY | O_CLOEXEC);
    unlink(path);
    return Ends{fd, back};
}

Ends a_terminal() {
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    // Raw, so the line discipline hands over the bytes as written.
    EXPECT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    EXPECT_EQ(isatty(slave), 1);
    return Ends{slave, master};
}

Ends closed() {
    return Ends{};
}

Ends reader_gone() {
    const Ends p = a_pipe();
    close(p.back);
    return Ends{p.child, -1};
}

Ends read_end_of_a_pipe() {
    const Ends p = a_pipe();
    close(p.child);
    return Ends{p.back, -1};
}

template <const char* path, int flags>
Ends opened() {
    const int fd = open(path, flags | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    return Ends{fd, -1};
}
constexpr char dev_full[] = "/dev/full";
constexpr char dev_null[] = "/dev/null";
constexpr char root_dir[] = "/";

struct Outcome {
    std::string out;
    int status;
    std::string err;
};

// Runs the program on ends, and closes them.
Outcome outcome(Ends ends, const std::vector<std::string>& via = {},
                const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}) {
    const Exit e = run(ends.child, via, args, env);
    if (ends.child >= 0) {
        close(ends.child);
    }
    Outcome o{"", -1, e.err};
    if (ends.back >= 0) {
        o.out = read_all(ends.back);
        close(ends.back);
    }
    EXPECT_FALSE(WIFSIGNALED(e.status)) << "killed by signal " << WTERMSIG(e.status);
    if (WIFEXITED(e.status)) {
        o.status = WEXITSTATUS(e.status);
    }
    return o;
}

struct Output {
    const char* name;
    Ends (*open)();
    Outcome want;
};

void PrintTo(const Output& o, std::ostream* os) {
    *os << o.name;
}

class Outputs : public testing::TestWithParam<Output> {};

TEST_P(Outputs, EndAsDocumented) {
    const Outcome got = outcome(GetParam().open());
    EXPECT_EQ(got.out, GetParam().want.out);
    EXPECT_EQ(got.status, GetParam().want.status);
    EXPECT_EQ(got.err, GetParam().want.err);
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, Outputs,
    testing::Values(
        Output{"Pipe", a_pipe, {greeting_bytes, 0, ""}},
        Output{"RegularFile", a_file, {greeting_bytes, 0, ""}},
        Output{"Terminal", a_terminal, {greeting_bytes, 0, ""}},
        // The caller threw the output away: silent success.
        Output{"Closed", closed, {"", 0, ""}}, Output{"ReaderGone", reader_gone, {"", 0, ""}},
        // The greeting was lost.
        Output{"DeviceFull",
               opened<dev_full, O_WRONLY>,
               {"", 2, "fatal error: write error: No space left on device\n"}},
        Output{"ReadOnly", opened<dev_null, O_RDONLY>, {"", 2, ebadf_report}},
        Output{"ReadEndOfAPipe", read_end_of_a_pipe, {"", 2, ebadf_report}},
        Output{"Directory", opened<root_dir, O_RDONLY | O_DIRECTORY>, {"", 2, ebadf_report}},
        Output{"PathOnly", opened<dev_null, O_PATH>, {"", 2, ebadf_report}}),
    name_of<Output>);

struct Call {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
};

void PrintTo(const Call& c, std::ostream* os) {
    *os << c.name;
}

class Ignores : public testing::TestWithParam<Call> {};

TEST_P(Ignores, ArgumentsAndEnvironment) {
    const Outcome got = outcome(a_pipe(), {}, GetParam().args, GetParam().env);
    EXPECT_EQ(got.out, greeting_bytes);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Ignores,
    testing::Values(
        Call{"Options", {"--help", "--version", "-n"}, {}},
        Call{"Operands", {"Goodbye", "", "--", "x"}, {}},
        Call{"Locale", {}, {"LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8", "LANGUAGE=de"}},
        Call{"Posix", {}, {"POSIXLY_CORRECT=1", "HOME=/nonexistent", "PATH="}},
        Call{"Malloc", {}, {"MALLOC_PERTURB_=165", "GLIBC_TUNABLES=glibc.malloc.check=3"}}),
    name_of<Call>);

TEST(Greeting, NoMemory) {
    if (SANITIZED) {
        GTEST_SKIP() << "a sanitizer's malloc cannot be replaced by a preload";
    }
    const Outcome got = outcome(a_pipe(), {}, {}, {std::string("LD_PRELOAD=") + MALLOC_NULL_LIB});
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, "fatal error: runtime: C malloc failed\n");
}

// Under strace, which records the program's system calls or makes one of
// them fail.
class Traced : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(STRACE_BIN).empty()) {
            GTEST_SKIP() << "strace is not installed";
        }
        if (SANITIZED) {
            GTEST_SKIP() << "a sanitizer's runtime makes system calls of its own";
        }
    }

    struct Syscall {
        std::string name;
        std::string line;
    };

    // The system calls of one run on ends, from exec to exit.
    static std::vector<Syscall> trace(Ends ends) {
        char path[] = "/tmp/greeting_trace.XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        const Outcome o = outcome(ends, {STRACE_BIN, "-qq", "-o", path});
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string text = read_all(fd);
        close(fd);
        unlink(path);
        std::vector<Syscall> calls;
        std::size_t at = 0;
        for (std::size_t end = 0; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = text.substr(at, end - at);
            const std::size_t paren = line.find('(');
            // Signals and the exit are told in lines of their own.
            if (paren != std::string::npos && line[0] != '+' && line[0] != '-') {
                calls.push_back(Syscall{line.substr(0, paren), line});
            }
        }
        return calls;
    }

    // Runs the program on ends with the n-th call of name (counted from 1)
    // failing with err.
    static Outcome failing(Ends ends, const std::string& name, std::size_t n,
                           const std::string& err) {
        const std::string inject = name + ":error=" + err + ":when=" + std::to_string(n);
        return outcome(ends, {STRACE_BIN, "-qq", "-o", "/dev/null", "-e", "trace=" + name, "-e",
                              "inject=" + inject});
    }

    // Which call of its name calls[i] is, counted from 1.
    static std::size_t nth(const std::vector<Syscall>& calls, std::size_t i) {
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          [&](const Syscall& c) { return c.name == calls[i].name; }));
    }

    static std::size_t find(const std::vector<Syscall>& calls, const std::string& start) {
        const auto it = std::find_if(calls.begin(), calls.end(),
                                     [&](const Syscall& c) { return c.line.rfind(start, 0) == 0; });
        EXPECT_NE(it, calls.end()) << "no call starting " << start;
        return static_cast<std::size_t>(it - calls.begin());
    }
};

struct Kind {
    const char* name;
    Ends (*open)();
};

void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

class OneWrite : public Traced, public testing::WithParamInterface<Kind> {};

// Greetings from programs that share an output are never interleaved. The
// buffer is the program's own, so stdio never looks at what stdout is.
TEST_P(OneWrite, CarriesTheWholeGreeting) {
    std::vector<std::string> writes;
    std::vector<std::string> looks;
    for (const Syscall& c : trace(GetParam().open())) {
        if (c.line.rfind("write(1,", 0) == 0) {
            writes.push_back(c.line);
        }
        if (c.line.rfind("newfstatat(1,", 0) == 0 || c.line.rfind("ioctl(1,", 0) == 0) {
            looks.push_back(c.line);
        }
    }
    ASSERT_EQ(writes.size(), 1U) << testing::PrintToString(writes);
    EXPECT_EQ(writes[0].substr(writes[0].rfind('=')), "= 14");
    EXPECT_EQ(looks, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, OneWrite,
                         testing::Values(Kind{"Pipe", a_pipe}, Kind{"Terminal", a_terminal}),
                         name_of<Kind>);

TEST_F(Traced, ErrorReportedOnlyAtCloseFails) {
    const std::vector<Syscall> calls = trace(a_pipe());
    const Outcome got = failing(a_pipe(), "close", nth(calls, find(calls, "close(1)")), "EIO");
    EXPECT_EQ(got.out, greeting_bytes);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, "fatal error: write error: Input/output error\n");
}

TEST_F(Traced, RefusedSignalDispositionStillSurvivesAGoneReader) {
    const Outcome gone = failing(reader_gone(), "rt_sigaction", 1, "EPERM");
    EXPECT_EQ(gone.status, 0);
    EXPECT_EQ(gone.err, "");

    const Outcome read = failing(a_pipe(), "rt_sigaction", 1, "EPERM");
    EXPECT_EQ(read.out, greeting_bytes);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.err, "");
}

// Every system call that the program makes, once the loader has handed
// over, fails in turn. Whatever fails, the run ends in one of the documented
// ways: never a signal, another status, a second line or a short greeting
// reported as success.
TEST_F(Traced, EveryFailingCallEndsAsDocumented) {
    // brk fails by answering the old break, which strace cannot fake; the
    // malloc tests cover a heap that gives nothing.
    const std::map<std::string, std::vector<std::string>> errors{
        {"write", {"EIO", "ENOSPC", "EPIPE", "EINTR", "EAGAIN"}},
        {"close", {"EIO", "ENOSPC", "EINTR"}},
        {"rt_sigaction", {"EPERM", "EINVAL"}},
        {"rt_sigprocmask", {"EPERM", "EINVAL"}},
        {"getrandom", {"ENOSYS", "EAGAIN"}},
        {"mmap", {"ENOMEM"}},
        {"brk", {}},
        {"exit_group", {}},
    };
    const std::vector<std::string> others{"EIO", "EPERM", "ENOMEM"};

    const std::vector<Syscall> calls = trace(a_pipe());
    std::size_t tried = 0;
    for (std::size_t i = find(calls, "rt_sigaction(SIGPIPE"); i < calls.size(); ++i) {
        const auto known = errors.find(calls[i].name);
        for (const std::string& err : known != errors.end() ? known->second : others) {
            SCOPED_TRACE(calls[i].line + " failing with " + err);
            const Outcome got = failing(a_pipe(), calls[i].name, nth(calls, i), err);
            ++tried;
            if (got.status == 0) {
                EXPECT_EQ(got.err, "");
                // Only a reader that has gone may make the greeting vanish.
                if (err != "EPIPE" || !got.out.empty()) {
                    EXPECT_EQ(got.out, greeting_bytes);
                }
            } else {
                EXPECT_EQ(got.status, 2);
                EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
                EXPECT_TRUE(!got.err.empty() && got.err.back() == '\n') << got.err;
                EXPECT_TRUE(got.err.rfind("fatal error: ", 0) == 0 ||
                            got.err.rfind("panic: ", 0) == 0)
                    << got.err;
            }
        }
    }
    EXPECT_GE(tried, 5U) << "the trace has too few calls to sweep";
}

}  // namespace
