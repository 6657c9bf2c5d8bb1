/* Starts a program with SIGTERM blocked and already pending, as a caller
 * may leave it: with_pending_term PROGRAM [ARG...]. Built for the program's
 * own architecture, so that strace counts its calls with the program's. */
#define _POSIX_C_SOURCE 200809L

#include <signal.h>
#include <stddef.h>
#include <unistd.h>

int main(int argc, char** argv) {
    sigset_t term;
    if (argc < 2 || sigemptyset(&term) != 0 || sigaddset(&term, SIGTERM) != 0 ||
        sigprocmask(SIG_BLOCK, &term, NULL) != 0 || raise(SIGTERM) != 0) {
        return 111;
    }
    execv(argv[1], argv + 1);
    return 111;
}
