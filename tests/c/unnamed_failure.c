/* Preloaded by the tests: a C library whose output fails without naming an
 * error, in the call that the one macro it is built with names:
 *   WIDE    standard output made wide-oriented before main, so that puts
 *           fails at once (with STALE too, errno left at ENOENT by then);
 *   PUTS    a puts that answers EOF;
 *   FLUSH   an fflush that answers EOF after a puts that stored the line;
 *   CLOSE   an fclose that answers EOF after the same and a flush.
 * Each call that succeeds before the failing one leaves errno at ENOENT, as
 * one that succeeds may: the failure must not be named by it. */
#define _DEFAULT_SOURCE /* fflush_unlocked */

#include <errno.h>
#include <stdio.h>
#include <wchar.h>

#ifdef WIDE
__attribute__((constructor)) static void wide(void) {
    (void)fwide(stdout, 1);
#ifdef STALE
    errno = ENOENT;
#else
    errno = 0;
#endif
}
#endif

#ifdef PUTS
int puts(const char* s) {
    (void)s;
    errno = 0;
    return EOF;
}
#endif

#if defined(FLUSH) || defined(CLOSE)
int puts(const char* s) {
    if (fputs(s, stdout) == EOF || putc('\n', stdout) == EOF) {
        return EOF;
    }
    errno = ENOENT;
    return 0;
}

int fflush(FILE* stream) {
#ifdef FLUSH
    (void)stream;
    return EOF;
#else
    if (fflush_unlocked(stream) == EOF) {
        return EOF;
    }
    errno = ENOENT;
    return 0;
#endif
}
#endif

#ifdef CLOSE
int fclose(FILE* stream) {
    (void)stream;
    return EOF;
}
#endif
