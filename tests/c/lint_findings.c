/* Never built: a finding that each linter of the lint builds must stop on,
 * clang-tidy's bugprone-integer-division and cppcheck's nullPointer. */
int main(void) {
    const double half = 1 / 2;
    const int* none = 0;
    return *none + (int)half;
}
