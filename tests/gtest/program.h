#pragma once
// The built program, started as a shell or a script would start it, perhaps
// under strace, on the standard output and error that a test chooses.
#include <string>
#include <vector>

#include "child.h"

namespace program {

// One of the program's descriptors: its end, and the test's end that reads
// back what reached it (-1: nowhere). A set-up that failed says why.
struct Channel {
    int child = -1;
    int back = -1;
    std::string failed = {};  // NOLINT(readability-redundant-member-init): designated initialisers
    bool here = true;         // false: this machine cannot have such a channel
};

Channel a_pipe();
Channel a_file();  // open for reading and writing, as 2<>file is
Channel a_terminal();
Channel a_socket();
// A TCP connection over loopback that its peer reset, after a write that
// was told of the reset if told; a machine without loopback has none.
Channel a_tcp_reset(bool told);
Channel closed();
Channel reader_gone();
Channel read_end_of_a_pipe();
// The file at path opened with flags, with nothing to read back.
Channel opened(const char* path, int flags);

// Makes the channel with make for a test: a machine without such a channel
// skips the test, and any other failure fails it, saying why. The caller
// returns when the test is over.
void set_up(Channel (*make)(), Channel& channel);

// How the program is started, beyond its channels. Every member has an
// initialiser, so that a designated initialiser may leave any out.
// NOLINTBEGIN(readability-redundant-member-init)
struct Start {
    std::vector<std::string> via = {};  // a command that starts it
    std::vector<std::string> args = {};
    std::vector<std::string> env = {};  // its whole environment
};
// NOLINTEND(readability-redundant-member-init)

// What a cross build runs the program under: qemu-user and its options
// (EMULATOR); empty where the program runs natively.
const std::vector<std::string>& emulator();

// Runs the program with out as its standard output and err as its standard
// error, and closes them. It starts with no input, the broken-pipe signal
// at its default and no signal blocked, so that the program's own
// disposition is what is tested.
child::Outcome run(const Channel& out, const Channel& err, const Start& start = {});

}  // namespace program
