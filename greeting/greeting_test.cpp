// The built program, started as a child the way a shell or a script would.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string greeting_bytes{0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x2C, 0x20,
                                 0x57, 0x6F, 0x72, 0x6C, 0x64, 0x0A, 0x0A};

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
// -1). The child starts with the broken-pipe signal at its default, so that
// the program's own disposition is what is tested.
Exit run(int out, const std::vector<std::string>& args = {},
         const std::vector<std::string>& env = {}) {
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

    std::vector<char*> argv{const_cast<char*>(GREETING_BIN)};
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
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
    const int rc = posix_spawn(&pid, GREETING_BIN, &fa, &attr, argv.data(), envp.data());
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

// Standard output a pipe: what the reader gets.
std::string run_piped(Exit& e, const std::vector<std::string>& args = {},
                      const std::vector<std::string>& env = {}) {
    int p[2];
    EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
    // The child's output is small enough to sit in the pipe until read.
    e = run(p[1], args, env);
    close(p[1]);
    std::string out = read_all(p[0]);
    close(p[0]);
    return out;
}

std::string first_line(const std::string& s) {
    return s.substr(0, s.find('\n') + 1);
}

void expect_success(const Exit& e) {
    EXPECT_TRUE(WIFEXITED(e.status)) << "wait status " << e.status;
    EXPECT_EQ(WEXITSTATUS(e.status), 0);
    EXPECT_EQ(e.err, "");
}

void expect_failure(const Exit& e, const std::string& report) {
    EXPECT_TRUE(WIFEXITED(e.status)) << "wait status " << e.status;
    EXPECT_EQ(WEXITSTATUS(e.status), 2);
    EXPECT_EQ(first_line(e.err), report);
}

TEST(Greeting, ToAPipe) {
    Exit e{};
    EXPECT_EQ(run_piped(e), greeting_bytes);
    expect_success(e);
}

TEST(Greeting, ToARegularFile) {
    char path[] = "/tmp/greeting_test.XXXXXX";
    const int fd = mkstemp(path);
    // cppcheck-suppress resourceLeak ; a failed mkstemp leaves nothing open
    ASSERT_GE(fd, 0);
    unlink(path);
    const Exit e = run(fd);
    lseek(fd, 0, SEEK_SET);
    EXPECT_EQ(read_all(fd), greeting_bytes);
    close(fd);
    expect_success(e);
}

TEST(Greeting, ToATerminal) {
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    // Raw, so the line discipline hands over the bytes as written.
    ASSERT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
    ASSERT_EQ(isatty(slave), 1);
    const Exit e = run(slave);
    close(slave);
    EXPECT_EQ(read_all(master), greeting_bytes);
    close(master);
    expect_success(e);
}

struct Call {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const Call& c, std::ostream* os) {
    *os << c.name;
}

class Ignores : public testing::TestWithParam<Call> {};

TEST_P(Ignores, ArgumentsAndEnvironment) {
    Exit e{};
    EXPECT_EQ(run_piped(e, GetParam().args, GetParam().env), greeting_bytes);
    expect_success(e);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Ignores,
    testing::Values(
        Call{"Options", {"--help", "--version", "-n"}, {}},
        Call{"Operands", {"Goodbye", "", "--", "x"}, {}},
        Call{"Locale", {}, {"LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8", "LANGUAGE=de"}},
        Call{"Posix", {}, {"POSIXLY_CORRECT=1", "HOME=/nonexistent", "PATH="}},
        Call{"Malloc", {}, {"MALLOC_PERTURB_=165", "GLIBC_TUNABLES=glibc.malloc.check=3"}}),
    [](const testing::TestParamInfo<Call>& c) { return std::string(c.param.name); });

TEST(Greeting, StandardOutputClosed) {
    expect_success(run(-1));
}

TEST(Greeting, PipeReaderGone) {
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    close(p[0]);
    const Exit e = run(p[1]);
    close(p[1]);
    EXPECT_FALSE(WIFSIGNALED(e.status)) << "killed by signal " << WTERMSIG(e.status);
    expect_success(e);
}

TEST(Greeting, DeviceFull) {
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    // cppcheck-suppress resourceLeak ; a failed open leaves nothing open
    ASSERT_GE(fd, 0);
    const Exit e = run(fd);
    close(fd);
    expect_failure(e, "fatal error: write error: No space left on device\n");
}

TEST(Greeting, NoMemory) {
    if (SANITIZED) {
        GTEST_SKIP() << "a sanitizer's malloc cannot be replaced by a preload";
    }
    Exit e{};
    EXPECT_EQ(run_piped(e, {}, {std::string("LD_PRELOAD=") + MALLOC_NULL_LIB}), "");
    expect_failure(e, "fatal error: runtime: C malloc failed\n");
}

}  // namespace
