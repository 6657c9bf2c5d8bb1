# The dev presets: every C++ file through clang-tidy and every file through
# cppcheck as it is compiled. CLANG_TIDY picks a version of clang-tidy.
if(GREETING_LINT)
    find_program(CLANG_TIDY clang-tidy REQUIRED)
    find_program(CPPCHECK cppcheck REQUIRED)
    # The program's own code gets every check (lint_program_clang_tidy, on
    # its targets). The tests and the benchmark skip the static analyser and
    # the aliases of checks that run anyway: over GoogleTest's macros they
    # are slow, and find nothing that the compiler's warnings miss.
    set(lint_program_clang_tidy ${CLANG_TIDY} --quiet --warnings-as-errors=*)
    set(CMAKE_CXX_CLANG_TIDY ${lint_program_clang_tidy}
        --checks=-clang-analyzer-*,-cert-dcl37-c,-cert-dcl51-cpp,-cert-msc32-c,-cert-msc51-cpp)
    # Newer cppchecks tell, as information, where they limit their analysis;
    # that is no finding, and must not fail the build.
    set(lint_cppcheck_options --quiet --enable=warning,style,performance,portability --inline-suppr
        --suppress=normalCheckLevelMaxBranches
        --suppress=missingIncludeSystem --library=posix --error-exitcode=1)
    set(CMAKE_CXX_CPPCHECK ${CPPCHECK} ${lint_cppcheck_options} --library=googletest
        --suppressions-list=${PROJECT_SOURCE_DIR}/.cppcheck-suppressions)
    set(CMAKE_C_CPPCHECK ${CPPCHECK} ${lint_cppcheck_options})
endif()
