// The built program, started as a child the way a shell or a script would.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>  // setenv
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "child.h"
#include "files.h"
#include "program.h"
#include "strace.h"
#include "table.h"

namespace {

using child::Outcome;
using files::Report;
using program::a_file;
using program::a_pipe;
using program::a_socket;
using program::a_terminal;
using program::Channel;
using program::closed;
using program::read_end_of_a_pipe;
using program::reader_gone;
using program::Start;
using strace::Trace;

// The greeting, from the one file that every test of it compares with.
const std::string& greeting_bytes() {
    static const std::string bytes = files::file_bytes(EXPECTED_OUTPUT);
    return bytes;
}

Channel dev_full() {
    return program::opened("/dev/full", O_WRONLY);
}
Channel dev_null_read_only() {
    return program::opened("/dev/null", O_RDONLY);
}
Channel root_directory() {
    return program::opened("/", O_RDONLY | O_DIRECTORY);
}
Channel dev_null_path_only() {
    return program::opened("/dev/null", O_PATH);
}
// A stream socket whose peer has closed it.
Channel socket_peer_gone() {
    const Channel s = a_socket();
    if (s.back >= 0) {
        close(s.back);
    }
    return Channel{s.child, -1, s.failed};
}
// A stream socket that the caller shut down for writing, and a TCP socket
// never connected: each refuses a write with a broken pipe.
Channel socket_shut_down() {
    Channel s = a_socket();
    if (s.child >= 0 && shutdown(s.child, SHUT_WR) != 0) {
        return Channel{-1, -1, std::string("shutdown: ") + std::strerror(errno)};
    }
    return s;
}
Channel never_connected(int domain) {
    const int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Channel{-1, -1, std::string("socket: ") + std::strerror(errno)};
    }
    return Channel{fd, -1};
}
Channel tcp_never_connected() {
    return never_connected(AF_INET);
}
// A Unix stream socket never connected fails the write with its own error.
Channel unix_never_connected() {
    return never_connected(AF_UNIX);
}
// A TCP connection over loopback whose peer reset it, and one whose reset
// a write was already told of, which then refuses writes with a broken
// pipe.
Channel tcp_reset() {
    return program::a_tcp_reset(false);
}
Channel tcp_reset_told() {
    return program::a_tcp_reset(true);
}

// A C library whose heap has nothing to give, and one whose heap has room
// for the greeting's block and a stream, but not for the stream's buffer.
constexpr const char* no_memory = "LD_PRELOAD=" NO_MEMORY_LIB;
constexpr const char* small_heap = "LD_PRELOAD=" SMALL_HEAP_LIB;
// C libraries whose output fails without naming an error: a stream made
// wide before main, with errno left at 0 or at a stale error; puts, the
// flush or the close answering EOF.
constexpr const char* unnamed_wide = "LD_PRELOAD=" UNNAMED_WIDE_LIB;
constexpr const char* unnamed_stale_wide = "LD_PRELOAD=" UNNAMED_STALE_WIDE_LIB;
constexpr const char* unnamed_puts = "LD_PRELOAD=" UNNAMED_PUTS_LIB;
constexpr const char* unnamed_flush = "LD_PRELOAD=" UNNAMED_FLUSH_LIB;
constexpr const char* unnamed_close = "LD_PRELOAD=" UNNAMED_CLOSE_LIB;
// A German locale, which the build made under LOCALE_DIR.
constexpr const char* locale_name = "de_DE.UTF-8";
std::vector<std::string> translated() {
    return {"LOCPATH=" LOCALE_DIR, std::string("LANG=") + locale_name,
            std::string("LC_ALL=") + locale_name, "LANGUAGE=de"};
}

// The reports as expected_reports lists them: the program's own, by how
// they end, and a write error by the C library's text for its error.
Report reported(const char* end) {
    return files::listed(EXPECTED_REPORTS, end);
}
Report written(int err) {
    return reported((std::string(": ") + std::strerror(err)).c_str());
}
// Functions, not statics: what a static's initialiser throws nothing catches.
Report no_memory_report() {
    return reported("C malloc failed");
}
Report unnamed_report() {
    return reported(": The C library named no error");
}
// A run that ends as after the report, which nobody read.
Report unread(Report r) {
    r.line.clear();
    return r;
}

// A system call made to fail: the first whose line starts with call.
struct Fault {
    const char* call = nullptr;
    const char* err = nullptr;
};

// One run of the program and how it must end. Every member has an
// initialiser, so that a row names only what sets it apart.
// NOLINTBEGIN(readability-redundant-member-init)
struct Case {
    const char* name = "";
    Channel (*out)() = a_pipe;     // its standard output
    Channel (*err_to)() = a_pipe;  // its standard error, read back as err
    bool greeted = false;          // the whole greeting reached out
    Report ends = {};              // its status, and the line on err
    Start start = {};
    Fault fault = {};
};
// NOLINTEND(readability-redundant-member-init)

// Whether a run's environment sets the variable that starts with head.
bool sets(const Case& c, const char* head) {
    return std::any_of(c.start.env.begin(), c.start.env.end(),
                       [&](const std::string& v) { return v.starts_with(head); });
}
// A run that starts the program with a heap of its own, preloaded.
bool preloads(const Case& c) {
    return sets(c, "LD_PRELOAD=");
}
// A run under the translated locale that the build made (LOCALE_DIR).
bool localised(const Case& c) {
    return sets(c, "LOCPATH=");
}

void PrintTo(const Case& row, std::ostream* os) {
    *os << row.name;
}

class Runs : public testing::TestWithParam<Case> {};

// Each run ends as documented. Where strace can watch, it also shows that
// the greeting leaves in one write, that stdio never looks at standard
// output (the buffer is the program's own), and that a report is one line
// written whole, so that nothing interleaves with other writers and a
// failure part way leaves no fragment.
TEST_P(Runs, EndAsDocumented) {
    const Case& c = GetParam();
    const char* why = strace::cannot_trace();
    if (c.fault.call != nullptr && why != nullptr) {
        GTEST_SKIP() << why;
    }
    if (SANITIZED && preloads(c)) {
        GTEST_SKIP() << "a sanitizer's malloc cannot be replaced by a preload";
    }
    if (localised(c) && *LOCALE_DIR == '\0') {
        GTEST_SKIP() << LOCALE_MISSING;
    }
    Channel out;
    Channel err;
    program::set_up(c.out, out);
    program::set_up(c.err_to, err);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    std::vector<std::string> options;
    if (c.fault.call != nullptr) {
        // Found in a first run, the call fails in a second.
        const Trace first = strace::traced(out, err, {}, c.start);
        const std::size_t i = strace::first_call(first.calls, c.fault.call);
        ASSERT_LT(i, first.calls.size()) << "no call starting " << c.fault.call;
        options = strace::failing(first.calls, i, c.fault.err);
        program::set_up(c.out, out);
        program::set_up(c.err_to, err);
        if (HasFatalFailure()) {
            return;
        }
    }
    Trace t;
    if (why == nullptr) {
        t = strace::traced(out, err, options, c.start);
    } else {
        t.got = program::run(out, err, c.start);
    }
    EXPECT_EQ(t.got.out, c.greeted ? greeting_bytes() : "");
    EXPECT_EQ(t.got.status, c.ends.status);
    EXPECT_EQ(t.got.err, c.ends.line);
    if (why != nullptr) {
        return;
    }

    const std::vector<std::string> on_out = strace::writes_to(t, 1);
    EXPECT_LE(on_out.size(), 1U) << testing::PrintToString(on_out);
    if (c.greeted) {
        ASSERT_EQ(on_out.size(), 1U);
        EXPECT_EQ(strace::answer(on_out[0]), "= " + std::to_string(greeting_bytes().size()));
    }
    const std::vector<std::string> on_err = strace::writes_to(t, 2);
    EXPECT_LE(on_err.size(), 1U) << testing::PrintToString(on_err);
    if (!c.ends.line.empty()) {
        ASSERT_EQ(on_err.size(), 1U);
        EXPECT_EQ(strace::answer(on_err[0]), "= " + std::to_string(c.ends.line.size()));
    }
    // From the program's own first call on: with standard output closed, the
    // loader's files take descriptor 1 before.
    std::vector<std::string> looks;
    for (std::size_t i = strace::first_call(t.calls, "rt_sigaction(SIGPIPE"); i < t.calls.size();
         ++i) {
        for (const char* head : {"newfstatat(1,", "fstat64(1,", "statx(1,", "ioctl(1,"}) {
            if (t.calls[i].line.starts_with(head)) {
                looks.push_back(t.calls[i].line);
            }
        }
    }
    EXPECT_EQ(looks, std::vector<std::string>{});
}

// clang-format off
const std::vector<Case>& runs() {
    static const std::vector<Case> rows{
        Case{.name = "Pipe", .greeted = true},
        Case{.name = "RegularFile", .out = a_file, .greeted = true},
        Case{.name = "Terminal", .out = a_terminal, .greeted = true},
        // Arguments and the environment change nothing.
        Case{.name = "Options", .greeted = true, .start = {.args = {"--help", "--version", "-n"}}},
        Case{.name = "Operands", .greeted = true, .start = {.args = {"Goodbye", "", "--", "x"}}},
        // A translated locale changes neither the greeting nor a report.
        Case{.name = "Locale", .greeted = true, .start = {.env = translated()}},
        Case{.name = "LocaleReport", .out = dev_full, .ends = written(ENOSPC),
             .start = {.env = translated()}},
        Case{.name = "Posix", .greeted = true,
             .start = {.env = {"POSIXLY_CORRECT=1", "HOME=/nonexistent", "PATH="}}},
        Case{.name = "MallocSettings", .greeted = true,
             .start = {.env = {"MALLOC_PERTURB_=165", "GLIBC_TUNABLES=glibc.malloc.check=3"}}},
        // The caller threw the output away: silent success.
        Case{.name = "Closed", .out = closed},
        Case{.name = "ReaderGone", .out = reader_gone},
        Case{.name = "SocketPeerGone", .out = socket_peer_gone},
        Case{.name = "SocketShutDown", .out = socket_shut_down},
        Case{.name = "TcpNeverConnected", .out = tcp_never_connected},
        Case{.name = "TcpResetTold", .out = tcp_reset_told},
        // The greeting was lost.
        Case{.name = "DeviceFull", .out = dev_full, .ends = written(ENOSPC)},
        Case{.name = "ReadOnly", .out = dev_null_read_only, .ends = written(EBADF)},
        Case{.name = "ReadEndOfAPipe", .out = read_end_of_a_pipe, .ends = written(EBADF)},
        Case{.name = "Directory", .out = root_directory, .ends = written(EBADF)},
        Case{.name = "PathOnly", .out = dev_null_path_only, .ends = written(EBADF)},
        Case{.name = "TcpReset", .out = tcp_reset, .ends = written(ECONNRESET)},
        Case{.name = "UnixNeverConnected", .out = unix_never_connected, .ends = written(ENOTCONN)},
        // Some file systems report a lost write only at close.
        Case{.name = "CloseFails", .greeted = true, .ends = written(EIO),
             .fault = {"close(1)", "EIO"}},
        Case{.name = "CloseSaysBadDescriptor", .greeted = true, .ends = written(EBADF),
             .fault = {"close(1)", "EBADF"}},
        // The first failure is the one reported, whatever close says after it.
        Case{.name = "DeviceFullAndCloseFails", .out = dev_full, .ends = written(ENOSPC),
             .fault = {"close(1)", "EIO"}},
        Case{.name = "DeviceFullAndCloseSaysBadDescriptor", .out = dev_full,
             .ends = written(ENOSPC), .fault = {"close(1)", "EBADF"}},
        Case{.name = "NoMemory", .ends = no_memory_report(), .start = {.env = {no_memory}}},
        // A report leaves in one write whatever standard error is open as, even
        // with no heap left for a stream of its own.
        Case{.name = "NoMemoryReportToASocket", .err_to = a_socket, .ends = no_memory_report(),
             .start = {.env = {no_memory}}},
        Case{.name = "NoMemoryReportToATerminal", .err_to = a_terminal, .ends = no_memory_report(),
             .start = {.env = {no_memory}}},
        Case{.name = "WriteErrorReportToAReadWriteFile", .out = dev_full, .err_to = a_file,
             .ends = written(ENOSPC), .start = {.env = {small_heap}}},
        Case{.name = "WriteErrorReportToASocket", .out = dev_full, .err_to = a_socket,
             .ends = written(ENOSPC), .start = {.env = {small_heap}}},
        Case{.name = "WriteErrorReportToATerminal", .out = dev_full, .err_to = a_terminal,
             .ends = written(ENOSPC), .start = {.env = {small_heap}}},
        // A report that nobody reads still ends with its status, not a signal.
        Case{.name = "NoMemoryReportToAGoneReader", .err_to = reader_gone,
             .ends = unread(no_memory_report()), .start = {.env = {no_memory}}},
        Case{.name = "DeviceFullReportToAGoneReader", .out = dev_full, .err_to = reader_gone,
             .ends = unread(written(ENOSPC))},
        // Output that fails without naming an error is never success, nor
        // named by an error left over from before.
        Case{.name = "WideBeforeMain", .ends = unnamed_report(), .start = {.env = {unnamed_wide}}},
        Case{.name = "WideBeforeMainAfterAnError", .ends = unnamed_report(),
             .start = {.env = {unnamed_stale_wide}}},
        Case{.name = "PutsFailsUnnamed", .ends = unnamed_report(), .start = {.env = {unnamed_puts}}},
        Case{.name = "FlushFailsUnnamed", .greeted = true, .ends = unnamed_report(),
             .start = {.env = {unnamed_flush}}},
        Case{.name = "CloseFailsUnnamed", .greeted = true, .ends = unnamed_report(),
             .start = {.env = {unnamed_close}}},
    };
    return rows;
}
// clang-format on

// The rows by what their run needs beyond the program, in the name's
// prefix, so that the build can tell which may skip where (Traced and
// Preloaded under the sanitizers: tests/CMakeLists.txt).
enum class Needs : std::uint8_t { nothing, strace, preload, locale };
Needs needs(const Case& c) {
    if (c.fault.call != nullptr) {
        return Needs::strace;
    }
    if (localised(c)) {
        return Needs::locale;
    }
    return preloads(c) ? Needs::preload : Needs::nothing;
}
std::vector<Case> runs_needing(Needs what) {
    std::vector<Case> rows;
    std::copy_if(runs().begin(), runs().end(), std::back_inserter(rows),
                 [&](const Case& c) { return needs(c) == what; });
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Program, Runs, testing::ValuesIn(runs_needing(Needs::nothing)),
                         table::name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Traced, Runs, testing::ValuesIn(runs_needing(Needs::strace)),
                         table::name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Preloaded, Runs, testing::ValuesIn(runs_needing(Needs::preload)),
                         table::name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Localised, Runs, testing::ValuesIn(runs_needing(Needs::locale)),
                         table::name_of<Case>);

// The locale of the localised runs is one whose C library texts are not
// English, so that an English report under it shows the program's choice:
// a program that takes the locale from its environment reports in German.
TEST(Localised, TheLocaleTranslatesTheCLibrarysTexts) {
    if (*LOCALE_DIR == '\0') {
        GTEST_SKIP() << LOCALE_MISSING;
    }
    const Outcome e = child::in_fork([] {
        const char* text = "no such locale";
        // A builder's LANGUAGE (en_US:en under reprotest) outranks LC_ALL.
        if (setenv("LOCPATH", LOCALE_DIR, 1) == 0 && setenv("LANGUAGE", "de", 1) == 0 &&
            setlocale(LC_ALL, locale_name) != nullptr) {
            text = std::strerror(ENOSPC);
        }
        const auto n = static_cast<ssize_t>(std::strlen(text));
        _exit(write(STDERR_FILENO, text, static_cast<std::size_t>(n)) == n ? 0 : 1);
    });
    EXPECT_EQ(e.status, 0);
    EXPECT_NE(e.err, "no such locale");
    EXPECT_NE(e.err, std::strerror(ENOSPC));
}

// The table and the man page agree on how a run may end: the statuses and
// the lines of expected_reports, which the man page is held to. Each row
// ends with a status and a report listed there, and each fatal error
// listed there is a row's; the panic is CString's, tested beside it.
TEST(Documented, EveryEndingOfTheTableIsListedAndEveryFatalErrorListedIsTested) {
    const std::vector<Report> listed = files::expected_reports(EXPECTED_REPORTS);
    ASSERT_FALSE(listed.empty());
    for (const Case& c : runs()) {
        SCOPED_TRACE(c.name);
        if (c.ends.status == 0) {
            EXPECT_EQ(c.ends.line, "");
        } else if (!c.ends.line.empty()) {
            EXPECT_TRUE(std::find(listed.begin(), listed.end(), c.ends) != listed.end())
                << c.ends.status << " " << c.ends.line;
        }
    }
    for (const Report& r : listed) {
        if (r.line.starts_with("fatal error: ")) {
            EXPECT_TRUE(std::any_of(runs().begin(), runs().end(), [&](const Case& c) {
                return c.ends == r;
            })) << r.line;
        }
    }
}

// Standard error a file that a size limit leaves room in for part of a
// report, then for none: the report's one write keeps what fits and the
// run ends with status 2, where a second write for the rest would raise
// SIGXFSZ; with no room, the one write raises it.
TEST(Limits, AReportKeepsWhatTheFileSizeLimitLeavesRoomFor) {
    const char* prlimit = "/usr/bin/prlimit";
    if (access(prlimit, X_OK) != 0) {
        GTEST_SKIP() << prlimit << " (Debian: util-linux) is not installed";
    }
    constexpr std::size_t size = 1024;
    const Start limited{.via = {prlimit, "--fsize=" + std::to_string(size)}};
    for (const std::size_t room : {std::size_t{24}, std::size_t{0}}) {
        SCOPED_TRACE(room);
        Channel out;
        Channel err;
        program::set_up(dev_full, out);
        program::set_up(a_file, err);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const std::string filler(size - room, 'x');
        ASSERT_EQ(write(err.child, filler.data(), filler.size()),
                  static_cast<ssize_t>(filler.size()));
        Outcome got;
        if (room == 0) {
            // program::run fails a run that a signal ended: here, that is the point.
            EXPECT_NONFATAL_FAILURE(got = program::run(out, err, limited), "killed by signal");
            EXPECT_EQ(got.signal, SIGXFSZ);
            EXPECT_EQ(got.err, filler);
        } else {
            got = program::run(out, err, limited);
            EXPECT_EQ(got.status, written(ENOSPC).status);
            EXPECT_EQ(got.err, filler + written(ENOSPC).line.substr(0, room));
        }
    }
}

// A run that the dynamic loader cannot start ends with the loader's own
// status and message, as the man page says: a descriptor limit of 3 leaves
// it no descriptor for the C library.
constexpr int loader_status = 127;
TEST(Limits, ARunTheLoaderCannotStartEndsWithTheLoadersStatus) {
    const char* prlimit = "/usr/bin/prlimit";
    if (access(prlimit, X_OK) != 0) {
        GTEST_SKIP() << prlimit << " (Debian: util-linux) is not installed";
    }
    Channel out;
    Channel err;
    program::set_up(a_pipe, out);
    program::set_up(a_pipe, err);
    if (HasFatalFailure()) {
        return;
    }
    const Outcome got = program::run(out, err, Start{.via = {prlimit, "--nofile=3"}});
    EXPECT_EQ(got.status, loader_status);
    EXPECT_EQ(got.out, "");
    EXPECT_NE(got.err.find("error while loading shared libraries"), std::string::npos) << got.err;
}

// Under strace, which records the program's system calls or makes one of
// them fail.
class Traced : public testing::Test {
protected:
    void SetUp() override {
        if (const char* why = strace::cannot_trace()) {
            GTEST_SKIP() << why;
        }
    }
};

// Where a sandbox refuses the broken-pipe disposition, the program blocks
// the signal instead, and only that signal: one that its caller blocked
// stays blocked, even when it is already pending.
TEST_F(Traced, RefusedDispositionBlocksTheBrokenPipeAlone) {
    // A pending signal stays pending across the exec.
    const Start pending{.via = {WITH_PENDING_TERM}};
    const Trace first = strace::traced(a_pipe(), a_pipe(), {}, pending);
    ASSERT_EQ(first.got.status, 0) << first.got.err;
    const std::size_t i = strace::first_call(first.calls, "rt_sigaction(SIGPIPE");
    ASSERT_LT(i, first.calls.size()) << "no rt_sigaction(SIGPIPE";
    const std::vector<std::string> refused = strace::failing(first.calls, i, "EPERM");

    const Trace gone = strace::traced(reader_gone(), a_pipe(), refused, pending);
    EXPECT_EQ(gone.got.status, 0);
    EXPECT_EQ(gone.got.err, "");

    const Trace read = strace::traced(a_pipe(), a_pipe(), refused, pending);
    EXPECT_EQ(read.got.out, greeting_bytes());
    EXPECT_EQ(read.got.status, 0);
    EXPECT_EQ(read.got.err, "");
    std::vector<std::string> masks;
    for (std::size_t j = strace::first_call(read.calls, "rt_sigaction(SIGPIPE");
         j < read.calls.size(); ++j) {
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

    const Trace first = strace::traced(a_pipe(), a_pipe(), {});
    ASSERT_EQ(first.got.status, 0) << first.got.err;
    const std::vector<strace::Syscall>& calls = first.calls;
    std::size_t tried = 0;
    for (std::size_t i = strace::first_call(calls, "rt_sigaction(SIGPIPE"); i < calls.size(); ++i) {
        const auto known = errors.find(calls[i].name);
        for (const std::string& err : known != errors.end() ? known->second : others) {
            SCOPED_TRACE(calls[i].line + " failing with " + err);
            const Outcome got =
                strace::traced(a_pipe(), a_pipe(), strace::failing(calls, i, err)).got;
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
                EXPECT_TRUE(got.err.starts_with("fatal error: ") || got.err.starts_with("panic: "))
                    << got.err;
            }
        }
    }
    EXPECT_GE(tried, 5U) << "the trace has too few calls to sweep";
}

}  // namespace
