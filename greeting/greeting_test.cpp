// The built program, started as a child the way a shell or a script would.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>  // mkostemp
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr const char* ebadf_report = "fatal error: write error: Bad file descriptor\n";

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

// The greeting, from the one file that every test of it compares with. If
// that cannot be read, every comparison fails and says so.
const std::string& greeting_bytes() {
    static const std::string bytes = [] {
        const int fd = open(EXPECTED_OUTPUT, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return std::string("<cannot read " EXPECTED_OUTPUT ": ") + std::strerror(errno) + ">";
        }
        std::string s = read_all(fd);
        close(fd);
        return s;
    }();
    return bytes;
}

bool starts_with(const std::string& s, const std::string& head) {
    return s.rfind(head, 0) == 0;
}

// Where a sandboxed builder wants temporary files.
std::string temp_dir() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// A new empty file under temp_dir(), open for reading and writing, its path
// in path; -1 after a failure that the test is told of.
int temp_file(std::string& path) {
    path = temp_dir() + "/greeting_test.XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    EXPECT_GE(fd, 0) << "no temporary file in " << temp_dir() << ": " << std::strerror(errno);
    return fd;
}

// How the program is started, beyond its standard output. Every member has
// an initialiser, so that a designated initialiser may leave any out.
// NOLINTBEGIN(readability-redundant-member-init)
struct How {
    std::vector<std::string> via = {};  // a command that starts it, such as strace
    std::vector<std::string> args = {};
    std::vector<std::string> env = {};
    bool err_gone = false;  // the reader of its standard error has gone
};
// NOLINTEND(readability-redundant-member-init)

struct Exit {
    int status;  // the wait status
    std::string err;
};

// Runs the program with out as its standard output (or none, when out is
// -1). The child starts with the broken-pipe signal at its default and no
// signal blocked, so that the program's own disposition is what is tested.
Exit run(int out, const How& how) {
    int err_pipe[2];
    EXPECT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);
    if (how.err_gone) {
        close(err_pipe[0]);
        err_pipe[0] = -1;
    }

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

    std::vector<std::string> words = how.via;
    words.emplace_back(GREETING_BIN);
    words.insert(words.end(), how.args.begin(), how.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> vars = how.env;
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
    EXPECT_EQ(rc, 0) << argv[0] << ": " << std::strerror(rc);

    Exit e{};
    if (err_pipe[0] >= 0) {
        e.err = read_all(err_pipe[0]);
        close(err_pipe[0]);
    }
    if (rc == 0) {
        EXPECT_EQ(waitpid(pid, &e.status, 0), pid);
    }
    return e;
}

// Cases are named in test listings and failures, not dumped as bytes: by
// name_of in the listing, and by a PrintTo beside each kind of case.
template <typename Case>
std::string name_of(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// What the child gets as its standard output, and where the test reads
// back what reached it (-1: nowhere). A set-up that failed says why.
struct Ends {
    int child = -1;
    int back = -1;
    std::string failed = {};  // NOLINT(readability-redundant-member-init): as in How
    bool here = true;         // false: this machine cannot have such an output
};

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

template <const char* path, int flags>
Ends opened() {
    const int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) {
        return failure(std::string("open ") + path);
    }
    return Ends{fd, -1};
}

// Opens ends with open for a test: a machine without such an output skips
// the test, and any other failure fails it, saying why. The caller returns
// when the test is over.
void set_up(Ends (*open)(), Ends& ends) {
    ends = open();
    if (!ends.here) {
        GTEST_SKIP() << ends.failed;
    }
    ASSERT_EQ(ends.failed, "");
}
constexpr char dev_full[] = "/dev/full";
constexpr char dev_null[] = "/dev/null";
constexpr char root_dir[] = "/";

struct Outcome {
    std::string out;
    int status = -1;
    std::string err;
};

// Runs the program on ends, and closes them.
Outcome outcome(const Ends& ends, const How& how = {}) {
    const Exit e = run(ends.child, how);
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

// Why system calls cannot be traced here, or null. A sandbox, or a tracer
// of this test, may refuse ptrace; any other failure of strace is the
// test's to report.
const char* cannot_trace() {
    if (std::string(STRACE_BIN).empty()) {
        return "strace is not installed";
    }
    if (SANITIZED) {
        return "a sanitizer's runtime makes system calls of its own";
    }
    static const std::string refused = [] {
        const Exit e = run(-1, {.via = {STRACE_BIN, "-qq", "-o", "/dev/null"}});
        const bool eperm = e.err.find("ptrace") != std::string::npos &&
                           e.err.find("Operation not permitted") != std::string::npos;
        return eperm ? "ptrace is refused here: " + e.err.substr(0, e.err.find('\n'))
                     : std::string();
    }();
    return refused.empty() ? nullptr : refused.c_str();
}

struct Syscall {
    std::string name;
    std::string line;
};

struct Trace {
    Outcome got;
    std::vector<Syscall> calls;
};

// One run on ends under strace with options, and its system calls from exec
// to exit.
Trace traced(const Ends& ends, const std::vector<std::string>& options, How how = {}) {
    Trace t;
    std::string path;
    const int fd = temp_file(path);
    if (fd < 0) {
        return t;
    }
    std::vector<std::string> via{STRACE_BIN, "-qq", "-o", path};
    via.insert(via.end(), options.begin(), options.end());
    via.insert(via.end(), how.via.begin(), how.via.end());
    how.via = via;
    t.got = outcome(ends, how);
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

// The index of the first call whose line starts with head; calls.size() if
// there is none.
std::size_t find(const std::vector<Syscall>& calls, const std::string& head) {
    return static_cast<std::size_t>(
        std::find_if(calls.begin(), calls.end(),
                     [&](const Syscall& c) { return starts_with(c.line, head); }) -
        calls.begin());
}

// strace's options that make calls[i] fail with err: the n-th call of its
// name, counted from 1.
std::vector<std::string> failing(const std::vector<Syscall>& calls, std::size_t i,
                                 const std::string& err) {
    const auto n = std::count_if(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 [&](const Syscall& c) { return c.name == calls[i].name; });
    return {"-e", "inject=" + calls[i].name + ":error=" + err + ":when=" + std::to_string(n)};
}

// What a call answered: the "= N" at the end of its line.
std::string answer(const std::string& line) {
    return line.substr(line.rfind('='));
}

// A system call made to fail: the first whose line starts with call.
struct Fault {
    const char* call = nullptr;
    const char* err = nullptr;
};

struct Want {
    bool greeted;
    int status;
    std::string err;
};

// A C library whose heap has nothing to give.
constexpr const char* no_memory = "LD_PRELOAD=" MALLOC_NULL_LIB;

struct Output {
    const char* name;
    Ends (*open)();
    Want want;
    Fault fault = {};
    How how = {};
};

void PrintTo(const Output& o, std::ostream* os) {
    *os << o.name;
}

class Outputs : public testing::TestWithParam<Output> {};

TEST_P(Outputs, EndAsDocumented) {
    const Output& o = GetParam();
    const char* why = o.fault.call != nullptr ? cannot_trace() : nullptr;
    if (why != nullptr) {
        GTEST_SKIP() << why;
    }
    if (SANITIZED && !o.how.env.empty()) {
        GTEST_SKIP() << "a sanitizer's malloc cannot be replaced by a preload";
    }
    Ends ends;
    set_up(o.open, ends);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    Outcome got;
    if (o.fault.call == nullptr) {
        got = outcome(ends, o.how);
    } else {
        // Found in a first run, the call fails in a second.
        const Trace first = traced(ends, {}, o.how);
        const std::size_t i = find(first.calls, o.fault.call);
        ASSERT_LT(i, first.calls.size()) << "no call starting " << o.fault.call;
        set_up(o.open, ends);
        if (HasFatalFailure()) {
            return;
        }
        got = traced(ends, failing(first.calls, i, o.fault.err), o.how).got;
    }
    EXPECT_EQ(got.out, o.want.greeted ? greeting_bytes() : "");
    EXPECT_EQ(got.status, o.want.status);
    EXPECT_EQ(got.err, o.want.err);
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, Outputs,
    testing::Values(
        Output{"Pipe", a_pipe, {true, 0, ""}}, Output{"RegularFile", a_file, {true, 0, ""}},
        Output{"Terminal", a_terminal, {true, 0, ""}},
        // The caller threw the output away: silent success.
        Output{"Closed", closed, {false, 0, ""}}, Output{"ReaderGone", reader_gone, {false, 0, ""}},
        // The greeting was lost.
        Output{"DeviceFull",
               opened<dev_full, O_WRONLY>,
               {false, 2, "fatal error: write error: No space left on device\n"}},
        Output{"ReadOnly", opened<dev_null, O_RDONLY>, {false, 2, ebadf_report}},
        Output{"ReadEndOfAPipe", read_end_of_a_pipe, {false, 2, ebadf_report}},
        Output{"Directory", opened<root_dir, O_RDONLY | O_DIRECTORY>, {false, 2, ebadf_report}},
        Output{"PathOnly", opened<dev_null, O_PATH>, {false, 2, ebadf_report}},
        // Some file systems report a lost write only at close.
        Output{"CloseFails",
               a_pipe,
               {true, 2, "fatal error: write error: Input/output error\n"},
               {"close(1)", "EIO"}},
        // The first failure is the one reported.
        Output{"DeviceFullAndCloseFails",
               opened<dev_full, O_WRONLY>,
               {false, 2, "fatal error: write error: No space left on device\n"},
               {"close(1)", "EIO"}},
        Output{"NoMemory",
               a_pipe,
               {false, 2, "fatal error: runtime: C malloc failed\n"},
               {},
               {.env = {no_memory}}},
        // A report that nobody reads still ends with status 2, not a signal.
        Output{"NoMemoryReportToAGoneReader",
               a_pipe,
               {false, 2, ""},
               {},
               {.env = {no_memory}, .err_gone = true}},
        Output{"DeviceFullReportToAGoneReader",
               opened<dev_full, O_WRONLY>,
               {false, 2, ""},
               {},
               {.err_gone = true}}),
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
    const Outcome got = outcome(a_pipe(), {.args = GetParam().args, .env = GetParam().env});
    EXPECT_EQ(got.out, greeting_bytes());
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

// Under strace, which records the program's system calls or makes one of
// them fail.
class Traced : public testing::Test {
protected:
    void SetUp() override {
        if (const char* why = cannot_trace()) {
            GTEST_SKIP() << why;
        }
    }
};

struct Kind {
    const char* name;
    Ends (*open)();
    std::vector<std::string> options;  // strace's, for the program's sake
};

void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

// The writes of a trace on descriptor fd.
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

class OneWrite : public Traced, public testing::WithParamInterface<Kind> {};

// Greetings from programs that share an output are never interleaved. The
// buffer is the program's own, so stdio never looks at what stdout is.
TEST_P(OneWrite, CarriesTheWholeGreeting) {
    Ends ends;
    set_up(GetParam().open, ends);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const Trace t = traced(ends, GetParam().options);
    EXPECT_EQ(t.got.status, 0) << t.got.err;
    const std::vector<std::string> writes = writes_to(t, 1);
    ASSERT_EQ(writes.size(), 1U) << testing::PrintToString(writes);
    EXPECT_EQ(answer(writes[0]), "= " + std::to_string(greeting_bytes().size()));
    std::vector<std::string> looks;
    for (const Syscall& c : t.calls) {
        if (starts_with(c.line, "newfstatat(1,") || starts_with(c.line, "ioctl(1,")) {
            looks.push_back(c.line);
        }
    }
    EXPECT_EQ(looks, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, OneWrite,
                         testing::Values(Kind{"Pipe", a_pipe, {}},
                                         Kind{"Terminal", a_terminal, {}}),
                         name_of<Kind>);

class OneReport : public Traced, public testing::WithParamInterface<Kind> {};

// A report is one line, written whole: a failure part way through leaves
// no fragment of it behind.
TEST_P(OneReport, LeavesInOneWrite) {
    Ends ends;
    set_up(GetParam().open, ends);
    if (HasFatalFailure()) {
        return;
    }
    const Trace t = traced(ends, GetParam().options);
    EXPECT_EQ(t.got.status, 2);
    const std::vector<std::string> writes = writes_to(t, 2);
    ASSERT_EQ(writes.size(), 1U) << testing::PrintToString(writes);
    EXPECT_EQ(answer(writes[0]), "= " + std::to_string(t.got.err.size()));
}

INSTANTIATE_TEST_SUITE_P(Reports, OneReport,
                         testing::Values(Kind{"NoMemory", a_pipe, {"-E", no_memory}},
                                         Kind{"WriteError", opened<dev_full, O_WRONLY>, {}}),
                         name_of<Kind>);

// Where a sandbox refuses the broken-pipe disposition, the program blocks
// the signal instead, and only that signal: one that its caller blocked
// stays blocked, even when it is already pending.
TEST_F(Traced, RefusedDispositionBlocksTheBrokenPipeAlone) {
    // A pending signal stays pending across the exec.
    const How pending{.via = {WITH_PENDING_TERM}};
    const Trace first = traced(a_pipe(), {}, pending);
    ASSERT_EQ(first.got.status, 0) << first.got.err;
    const std::size_t i = find(first.calls, "rt_sigaction(SIGPIPE");
    ASSERT_LT(i, first.calls.size()) << "no rt_sigaction(SIGPIPE";
    const std::vector<std::string> refused = failing(first.calls, i, "EPERM");

    const Trace gone = traced(reader_gone(), refused, pending);
    EXPECT_EQ(gone.got.status, 0);
    EXPECT_EQ(gone.got.err, "");

    const Trace read = traced(a_pipe(), refused, pending);
    EXPECT_EQ(read.got.out, greeting_bytes());
    EXPECT_EQ(read.got.status, 0);
    EXPECT_EQ(read.got.err, "");
    std::vector<std::string> masks;
    for (std::size_t j = find(read.calls, "rt_sigaction(SIGPIPE"); j < read.calls.size(); ++j) {
        if (read.calls[j].name == "rt_sigprocmask") {
            masks.push_back(read.calls[j].line.substr(0, read.calls[j].line.find(']') + 1));
        }
    }
    EXPECT_EQ(masks, std::vector<std::string>{"rt_sigprocmask(SIG_BLOCK, [PIPE]"});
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

    const Trace first = traced(a_pipe(), {});
    ASSERT_EQ(first.got.status, 0) << first.got.err;
    const std::vector<Syscall>& calls = first.calls;
    std::size_t tried = 0;
    for (std::size_t i = find(calls, "rt_sigaction(SIGPIPE"); i < calls.size(); ++i) {
        const auto known = errors.find(calls[i].name);
        for (const std::string& err : known != errors.end() ? known->second : others) {
            SCOPED_TRACE(calls[i].line + " failing with " + err);
            const Outcome got = traced(a_pipe(), failing(calls, i, err)).got;
            ++tried;
            if (got.status == 0) {
                EXPECT_EQ(got.err, "");
                // Only a reader that has gone may make the greeting vanish.
                if (err != "EPIPE" || !got.out.empty()) {
                    EXPECT_EQ(got.out, greeting_bytes());
                }
            } else {
                EXPECT_EQ(got.status, 2);
                EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
                EXPECT_TRUE(!got.err.empty() && got.err.back() == '\n') << got.err;
                EXPECT_TRUE(starts_with(got.err, "fatal error: ") ||
                            starts_with(got.err, "panic: "))
                    << got.err;
            }
        }
    }
    EXPECT_GE(tried, 5U) << "the trace has too few calls to sweep";
}

}  // namespace
