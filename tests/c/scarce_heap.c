/* Preloaded by the tests: a libc whose heap has nothing left to give, or,
 * built with SMALL_HEAP, one whose heap holds a kilobyte in all: enough for
 * the greeting's block and a stream's bookkeeping, not for a stream's
 * buffer. */
#include <stddef.h>

#ifdef SMALL_HEAP
static _Alignas(max_align_t) char heap[1024];
static size_t used;

void __libc_free(void* p);

/* The kilobyte is never given back; libc's own blocks go back to libc. */
void free(void* p) {
    if (p != NULL && ((char*)p < heap || (char*)p >= heap + sizeof heap)) {
        __libc_free(p);
    }
}
#endif

void* malloc(size_t size) {
#ifdef SMALL_HEAP
    const size_t align = _Alignof(max_align_t);
    if (size <= sizeof heap - used) {
        void* p = heap + used;
        used += (size + align - 1) / align * align;
        return p;
    }
#endif
    (void)size;
    return NULL;
}
