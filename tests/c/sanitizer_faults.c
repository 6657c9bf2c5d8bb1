/* A fault each sanitizer must stop the program on, named by the argument:
 * "overflow", a signed addition that overflows (undefined behaviour), or
 * "heap", a read past the end of a heap block (an address fault). A
 * program that gets past its fault says so, and exits 0. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: sanitizer_faults overflow|heap\n", stderr);
        return 2;
    }
    /* From the argument count, so that no compiler can see the fault. */
    int largest = INT_MAX - 2 + argc;
    size_t size = (size_t)argc * 8;
    int result;
    if (strcmp(argv[1], "overflow") == 0) {
        result = largest + argc;
    } else if (strcmp(argv[1], "heap") == 0) {
        char* block = malloc(size);
        if (block == NULL) {
            return 2;
        }
        memset(block, 1, size);
        result = block[size];
        free(block);
    } else {
        fprintf(stderr, "sanitizer_faults: no fault '%s'\n", argv[1]);
        return 2;
    }
    printf("not stopped by the %s fault (%d)\n", argv[1], result);
    return 0;
}
