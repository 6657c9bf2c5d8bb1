#pragma once
// The program's system calls, as strace shows them: one run traced, and its
// calls read.
#include <cstddef>
#include <string>
#include <vector>

#include "child.h"
#include "program.h"

namespace strace {

// Why the program's system calls cannot be traced here, or null.
const char* cannot_trace();

struct Syscall {
    std::string name;
    std::string line;
};

struct Trace {
    child::Outcome got;
    std::vector<Syscall> calls;  // from exec to exit
};

// One run under strace with options; start.env goes to the program alone.
Trace traced(const program::Channel& out, const program::Channel& err,
             const std::vector<std::string>& options, program::Start start = {});

// The index of the first call whose line starts with head; calls.size() if
// there is none.
std::size_t first_call(const std::vector<Syscall>& calls, const std::string& head);

// strace's options that make calls[i] fail with err.
std::vector<std::string> failing(const std::vector<Syscall>& calls, std::size_t i,
                                 const std::string& err);

// What a call answered: the "= N" at the end of its line.
std::string answer(const std::string& line);

// The lines of the writes on descriptor fd.
std::vector<std::string> writes_to(const Trace& t, int fd);

}  // namespace strace
