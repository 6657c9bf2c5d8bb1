/* A plain C program, linked as greeting is: what the toolchain gives any
 * program, read off it by elf_test. */
#include <stdio.h>

int main(void) {
    return puts("a C program") < 0;
}
