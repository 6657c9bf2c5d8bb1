#include "program.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>  // mkostemp
#include <sys/socket.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "child.h"
#include "files.h"

namespace program {

namespace {

// A NULL-terminated array of pointers into words, for exec, which takes
// char* for them but never writes through them.
std::vector<char*> pointers(const std::vector<std::string>& words) {
    std::vector<char*> p(words.size() + 1, nullptr);
    for (std::size_t i = 0; i < words.size(); ++i) {
        p[i] = const_cast<char*>(words[i].c_str());
    }
    return p;
}

// A channel that failed to be made: what and errno's text.
Channel failure(const std::string& what) {
    return Channel{-1, -1, what + ": " + std::strerror(errno)};
}

}  // namespace

Channel a_pipe() {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        return failure("pipe2");
    }
    // The child's output is small enough to sit in the pipe until read.
    return Channel{p[1], p[0]};
}

Channel a_file() {
    std::string path;
    const int fd = files::temp_file(path);
    if (fd < 0) {
        return failure("no temporary file in " + files::temp_dir());
    }
    // A second open, so that reading back starts at the beginning.
    const int back = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    unlink(path.c_str());
    return Channel{fd, back};
}

Channel a_terminal() {
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    // Raw, so the line discipline hands over the bytes as written. A chroot
    // without /dev/pts has no pseudo-terminal to give.
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        Channel none = failure("no pseudo-terminal: openpty");
        none.here = false;
        return none;
    }
    return Channel{slave, master};
}

Channel a_socket() {
    int s[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) != 0) {
        return failure("socketpair");
    }
    return Channel{s[0], s[1]};
}

Channel a_tcp_reset(bool told) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    auto* addr = reinterpret_cast<sockaddr*>(&at);
    if (listener < 0 || bind(listener, addr, size) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, addr, &size) != 0) {
        Channel none = failure("no loopback to connect over");
        none.here = false;
        if (listener >= 0) {
            close(listener);
        }
        return none;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int peer = fd < 0 || connect(fd, addr, size) != 0
                         ? -1
                         : accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    // Closed with a zero linger time, the peer resets the connection.
    const linger now{1, 0};
    if (peer < 0 || setsockopt(peer, SOL_SOCKET, SO_LINGER, &now, sizeof now) != 0) {
        Channel bad = failure("a TCP connection over loopback");
        if (fd >= 0) {
            close(fd);
        }
        return bad;
    }
    close(peer);
    // The reset has arrived when the socket shows an error: at once over
    // loopback, and a lost one fails the row rather than hang it.
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 10000) != 1 || (p.revents & POLLERR) == 0) {
        close(fd);
        return Channel{-1, -1, "the peer's reset never arrived"};
    }
    if (told && send(fd, "x", 1, MSG_NOSIGNAL) >= 0) {
        close(fd);
        return Channel{-1, -1, "a write after the reset was not told of it"};
    }
    return Channel{fd, -1};
}

Channel opened(const char* path, int flags) {
    const int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) {
        return failure(std::string("open ") + path);
    }
    return Channel{fd, -1};
}

Channel closed() {
    return Channel{};
}

Channel reader_gone() {
    const Channel p = a_pipe();
    if (p.back >= 0) {
        close(p.back);
    }
    return Channel{p.child, -1, p.failed};
}

Channel read_end_of_a_pipe() {
    const Channel p = a_pipe();
    if (p.child >= 0) {
        close(p.child);
    }
    return Channel{p.back, -1, p.failed};
}

void set_up(Channel (*make)(), Channel& channel) {
    channel = make();
    if (!channel.here) {
        GTEST_SKIP() << channel.failed;
    }
    ASSERT_EQ(channel.failed, "");
}

const std::vector<std::string>& emulator() {
    static const std::vector<std::string> words{EMULATOR};
    return words;
}

child::Outcome run(const Channel& out, const Channel& err, const Start& start) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    for (const auto& [fd, channel] : {std::pair{1, &out}, std::pair{2, &err}}) {
        if (channel->child < 0) {
            posix_spawn_file_actions_addclose(&fa, fd);
        } else {
            posix_spawn_file_actions_adddup2(&fa, channel->child, fd);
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

    std::vector<std::string> words = start.via;
    std::vector<std::string> vars = start.env;
    // A cross build's program runs under qemu-user (EMULATOR), whose -E gives
    // a variable to the program alone: a preloaded library of the program's
    // architecture would only make the emulator's own loader complain.
    if (!emulator().empty()) {
        words.insert(words.end(), emulator().begin(), emulator().end());
        for (const std::string& var : vars) {
            words.insert(words.end(), {"-E", var});
        }
        vars.clear();
    }
    words.emplace_back(GREETING_BIN);
    words.insert(words.end(), start.args.begin(), start.args.end());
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
    child::Outcome e;
    for (const Channel* channel : {&out, &err}) {
        if (channel->child >= 0) {
            close(channel->child);
        }
    }
    if (rc != 0) {
        ADD_FAILURE() << argv[0] << ": " << std::strerror(rc);
    } else {
        // Read once the child has gone: a file has its end before then. What
        // it writes is far less than a pipe holds.
        e = child::collect(pid, -1);
    }
    for (auto [channel, into] : {std::pair{&out, &e.out}, std::pair{&err, &e.err}}) {
        if (channel->back >= 0) {
            *into = child::read_all(channel->back);
            close(channel->back);
        }
    }
    EXPECT_EQ(e.signal, 0) << "killed by signal " << e.signal;
    return e;
}

}  // namespace program
