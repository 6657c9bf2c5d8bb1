# The oldest CMake that builds the project is CMakeLists.txt's; every other
# file of the tree that states one, as a script's policies, the presets'
# or the package's Build-Depends, says the same: each is found here, not
# listed. With PROVE, a tree in that directory whose one script states
# another version must fail.
#   cmake -DSOURCE=. [-DPROVE=SCRATCH] -P tests/cmake/cmake_version_test.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(SOURCE ${SOURCE} ABSOLUTE)
if(DEFINED PROVE)
    file(REMOVE_RECURSE ${PROVE})
    file(COPY ${SOURCE}/CMakeLists.txt DESTINATION ${PROVE})
    # Not written whole here, where this test would find it.
    set(stale "cmake_policy(VERSION")
    file(WRITE ${PROVE}/tests/stale.cmake "${stale} 3.0)\n")
    set(SOURCE ${PROVE})
endif()
file(STRINGS ${SOURCE}/CMakeLists.txt line REGEX "^cmake_minimum_required\\(VERSION ")
string(REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" version "${line}")

# Every file that may state it, outside the build trees (build/, a
# package build's obj-*/) and git's.
set(files "")
file(GLOB tops RELATIVE ${SOURCE} ${SOURCE}/* ${SOURCE}/.*)
foreach(top IN LISTS tops)
    if(top MATCHES "^(build|obj-.*|\\.git)$")
        continue()
    elseif(IS_DIRECTORY ${SOURCE}/${top})
        file(GLOB_RECURSE found RELATIVE ${SOURCE}
            ${SOURCE}/${top}/*.cmake ${SOURCE}/${top}/CMakeLists.txt ${SOURCE}/${top}/control)
        list(APPEND files ${found})
    elseif(top MATCHES "(\\.cmake|\\.json|^CMakeLists\\.txt)$")
        list(APPEND files ${top})
    endif()
endforeach()

set(forms
    "cmake_minimum_required\\(VERSION ([0-9.]+)"
    "cmake_policy\\(VERSION ([0-9.]+)"
    "\"cmakeMinimumRequired\": {\"major\": ([0-9]+), \"minor\": ([0-9]+)"
    "cmake \\(>= ([0-9.]+)\\)")
set(stating "")
foreach(file IN LISTS files)
    foreach(form IN LISTS forms)
        file(STRINGS ${SOURCE}/${file} lines REGEX "${form}")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "${form}" stated "${line}")
            set(stated ${CMAKE_MATCH_1})
            if(CMAKE_MATCH_2)
                string(APPEND stated .${CMAKE_MATCH_2})
            endif()
            list(APPEND stating ${file})
            if(NOT stated VERSION_EQUAL version)
                message(SEND_ERROR "FAIL: ${file} states CMake ${stated}, CMakeLists.txt ${version}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(NOT "CMakeLists.txt" IN_LIST stating)
    message(FATAL_ERROR "found no statement of a CMake version in ${SOURCE}, not even CMakeLists.txt's")
endif()
list(JOIN stating ", " stating)
message(STATUS "CMake ${version}, as stated in ${stating}")
