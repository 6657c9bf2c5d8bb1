# The oldest CMake that builds the project is CMakeLists.txt's; every other
# file that must state it for itself says the same.
#   cmake -DSOURCE=. -P tests/cmake/cmake_version_test.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${SOURCE}/CMakeLists.txt line REGEX "^cmake_minimum_required\\(VERSION ")
string(REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" version "${line}")
# Each file, and what in it gives the version.
foreach(pair
        "CMakePresets.json|\"cmakeMinimumRequired\": {\"major\": ([0-9]+), \"minor\": ([0-9]+)"
        "debian/control|cmake \\(>= ([0-9.]+)\\)"
        "architectures.cmake|cmake_policy\\(VERSION ([0-9.]+)\\)"
        "tests/cmake/presets_test.cmake|cmake_minimum_required\\(VERSION ([0-9.]+)\\)"
        "tests/cmake/cmake_version_test.cmake|^cmake_minimum_required\\(VERSION ([0-9.]+)\\)")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 file)
    list(GET pair 1 pattern)
    file(STRINGS ${SOURCE}/${file} found REGEX "${pattern}")
    if(NOT found MATCHES "${pattern}")
        message(SEND_ERROR "${file} states no CMake version ('${pattern}')")
        continue()
    endif()
    set(stated ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2)
        set(stated ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
    endif()
    if(NOT stated VERSION_EQUAL version)
        message(SEND_ERROR "${file} states CMake ${stated}, CMakeLists.txt ${version}")
    endif()
endforeach()
