/*
 * Runs the program under strace and turns the log into a list of calls that tests can search. Data
 * goes from traced, which fills a Trace, to first_call, whose index failing turns into options for
 * a second traced run that makes that same call fail. Since program::run closes the channels it is
 * given, each run needs new ones.
 */
#include "strace.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "child.h"
#include "files.h"
#include "program.h"

namespace strace {

const char* cannot_trace() {
    if (!program::emulator().empty()) {
        return "strace would trace the emulator's calls, not the program's";
    }
    if (std::string(STRACE_BIN).empty()) {
        return "strace is not installed";
    }
    if (SANITIZED) {
        return "a sanitizer's runtime makes system calls of its own";
    }
    // A sandbox, or a tracer of this test, may refuse ptrace; any other
    // failure of strace is the test's to report.
    static const std::string refused = [] {
        // Exit status 0 means refused, with the reason on the first line of standard error; an
        // empty reason counts as no refusal.
        const child::Outcome e = program::run(program::closed(), program::a_pipe(),
                                              {.via = {"/bin/sh", PTRACE_REFUSED, STRACE_BIN}});
        return e.status == 0 ? e.err.substr(0, e.err.find('\n')) : std::string();
    }();
    return refused.empty() ? nullptr : refused.c_str();
}

Trace traced(const program::Channel& out, const program::Channel& err,
             const std::vector<std::string>& options, program::Start start) {
    Trace t;
    std::string path;
    // strace opens path by itself, so this descriptor's offset stays put and the log is read from
    // its start.
    const int fd = files::temp_file(path);
    if (fd < 0) {
        return t;
    }
    std::vector<std::string> via{STRACE_BIN, "-qq", "-o", path};
    via.insert(via.end(), options.begin(), options.end());
    // The program's environment, not strace's: a preloaded library is for
    // the program alone.
    for (const std::string& var : start.env) {
        via.insert(via.end(), {"-E", var});
    }
    start.env.clear();
    via.insert(via.end(), start.via.begin(), start.via.end());
    start.via = via;
    t.got = program::run(out, err, start);
    const std::string text = child::read_all(fd);
    close(fd);
    unlink(path.c_str());
    std::size_t at = 0;
    for (std::size_t end = 0; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        // A line such as write(1, "hi", 2) = 2 gives the name write; a parenthesis found also
        // means that line[0] exists.
        const std::size_t paren = line.find('(');
        // Signals and the exit are told in lines of their own.
        if (paren != std::string::npos && line[0] != '+' && line[0] != '-') {
            t.calls.push_back(Syscall{line.substr(0, paren), line});
        }
    }
    return t;
}

std::size_t first_call(const std::vector<Syscall>& calls, const std::string& head) {
    return static_cast<std::size_t>(
        std::find_if(calls.begin(), calls.end(),
                     [&](const Syscall& c) { return c.line.starts_with(head); }) -
        calls.begin());
}

// The n-th call of its name, counted from 1, as strace counts them.
std::vector<std::string> failing(const std::vector<Syscall>& calls, std::size_t i,
                                 const std::string& err) {
    // The count includes calls[i], so i must be below calls.size(), which first_call returns for
    // no match. With write, close, write and i = 2, n is 2.
    const auto n = std::count_if(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 [&](const Syscall& c) { return c.name == calls[i].name; });
    return {"-e", "inject=" + calls[i].name + ":error=" + err + ":when=" + std::to_string(n)};
}

std::string answer(const std::string& line) {
    // The last equals sign is taken because arguments may hold others; a line with none makes
    // substr throw.
    return line.substr(line.rfind('='));
}

std::vector<std::string> writes_to(const Trace& t, int fd) {
    std::vector<std::string> writes;
    for (const Syscall& c : t.calls) {
        // The comma keeps descriptor 1 from matching 10.
        if (c.line.starts_with("write(" + std::to_string(fd) + ",") ||
            c.line.starts_with("writev(" + std::to_string(fd) + ",")) {
            writes.push_back(c.line);
        }
    }
    return writes;
}

}  // namespace strace
