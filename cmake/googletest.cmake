# Where the suite's GoogleTest comes from; sets GTest_FOUND. Debian's
# prebuilt GoogleTest serves where a test built by this build's compiler
# links with it; else (a cross build, or a compiler older than the one
# Debian built it with) its source does (googletest), built by this
# compiler.
try_compile(prebuilt_gtest_links SOURCE_FROM_CONTENT gtest_links.cpp
    "#include <gtest/gtest.h>\nTEST(Prebuilt, Links) { EXPECT_TRUE(true); }\n"
    LINK_LIBRARIES gtest_main gtest NO_CACHE)
set(googletest_source /usr/src/googletest)
if(prebuilt_gtest_links)
    find_package(GTest)
endif()
if(NOT GTest_FOUND AND EXISTS ${googletest_source}/CMakeLists.txt)
    message(STATUS "GoogleTest: built here from ${googletest_source}, as no prebuilt one "
        "links with ${CMAKE_CXX_COMPILER}")
    set(INSTALL_GTEST OFF)
    set(BUILD_GMOCK OFF)
    add_subdirectory(${googletest_source} googletest EXCLUDE_FROM_ALL SYSTEM)
    # Not this project's code: its warnings are for its own authors, and its
    # old policies cannot take link-time optimisation.
    foreach(target gtest gtest_main)
        target_compile_options(${target} PRIVATE -w)
        set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
    endforeach()
    set(GTest_FOUND 1)
endif()
if(NOT GTest_FOUND)
    message(WARNING "GoogleTest is not installed (Debian: libgtest-dev, or googletest for a "
        "cross build): the program builds, but the test suite fails until it is.")
endif()
