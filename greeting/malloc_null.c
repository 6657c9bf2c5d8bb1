/* Preloaded by the tests: a libc whose heap has nothing left to give. */
#include <stddef.h>

void* malloc(size_t size) {
    (void)size;
    return NULL;
}
