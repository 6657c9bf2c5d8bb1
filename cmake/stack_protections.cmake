# The stack protections that a compiler gives code, as it does rather than
# as the table says: protector, when under -fstack-protector-strong it
# defines __SSP_STRONG__ and a function with an array on its stack calls
# __stack_chk_fail; clash, when -fstack-clash-protection changes the code
# of a function with a 100 kB frame, larger than any guard page: it probes.
# Read by hardening.cmake, and by its test (tests/cmake/stack_test.cmake).

# Sets <out> to the protections of the stack column <column> (items joined
# by commas, - for none) for the compiler of <id> and <version>: an item
# NAME>=gccN holds for GCC from version N on.
function(stack_protections_promised column id version out)
    set(promised "")
    string(REPLACE "," ";" items "${column}")
    foreach(item IN LISTS items)
        if(item MATCHES "^(protector|clash)(>=gcc([0-9]+))?$")
            set(name ${CMAKE_MATCH_1})
            if(NOT CMAKE_MATCH_3 OR NOT id STREQUAL "GNU" OR NOT version VERSION_LESS CMAKE_MATCH_3)
                list(APPEND promised ${name})
            endif()
        elseif(NOT item STREQUAL "-")
            message(FATAL_ERROR "the stack column '${column}' has '${item}', not protector or clash")
        endif()
    endforeach()
    set(${out} ${promised} PARENT_SCOPE)
endfunction()

# Sets <out> to the protections that <compiler> gives, <out>_evidence to
# what showed each, one sentence a protection; with <undone> (protector or
# clash), that one undone by its opposite flag after the one that asks.
# Its probes are written to <dir>.
function(stack_protections_measure compiler dir undone out)
    set(undo_protector "")
    set(undo_clash "")
    if(undone STREQUAL "protector")
        set(undo_protector -fno-stack-protector)
    elseif(undone STREQUAL "clash")
        set(undo_clash -fno-stack-clash-protection)
    endif()
    file(WRITE ${dir}/canary.cpp
        "void use(char *);\nint small_frame() {\n    char line[8];\n    use(line);\n    return line[0];\n}\n")
    file(WRITE ${dir}/large_frame.cpp
        "void use(char *);\nvoid large_frame() {\n    char block[100000];\n    use(block);\n}\n")
    set(measured "")
    execute_process(COMMAND ${compiler} -fstack-protector-strong ${undo_protector} -dM -E ${dir}/canary.cpp
        OUTPUT_VARIABLE macros ERROR_QUIET)
    execute_process(COMMAND ${compiler} -O2 -fstack-protector-strong ${undo_protector} -S -o - ${dir}/canary.cpp
        OUTPUT_VARIABLE canary ERROR_QUIET)
    string(JOIN " " asked -fstack-protector-strong ${undo_protector})
    set(evidence "under ${asked}")
    if(macros MATCHES "#define __SSP_STRONG__")
        string(APPEND evidence " it defines __SSP_STRONG__")
    else()
        string(APPEND evidence " it defines no __SSP_STRONG__")
    endif()
    if(canary MATCHES "__stack_chk_fail")
        string(APPEND evidence " and an array on the stack calls __stack_chk_fail")
    else()
        string(APPEND evidence " and an array on the stack calls no __stack_chk_fail")
    endif()
    if(macros MATCHES "#define __SSP_STRONG__" AND canary MATCHES "__stack_chk_fail")
        list(APPEND measured protector)
    endif()
    set(evidences "${evidence}")
    # Without asked for explicitly, as some compilers probe by default.
    execute_process(COMMAND ${compiler} -O2 -fno-stack-clash-protection -S -o - ${dir}/large_frame.cpp
        OUTPUT_VARIABLE plain ERROR_QUIET)
    execute_process(COMMAND ${compiler} -O2 -fstack-clash-protection ${undo_clash} -S -o - ${dir}/large_frame.cpp
        OUTPUT_VARIABLE probed ERROR_QUIET RESULT_VARIABLE failed)
    string(JOIN " " asked -fstack-clash-protection ${undo_clash})
    if(failed OR plain STREQUAL "")
        set(evidence "it cannot compile a 100 kB frame to assembly here")
    elseif(plain STREQUAL probed)
        set(evidence "under ${asked} a 100 kB frame's code is the same as without: no probe")
    else()
        set(evidence "under ${asked} a 100 kB frame's code differs from without: it probes")
        list(APPEND measured clash)
    endif()
    list(APPEND evidences "${evidence}")
    set(${out} ${measured} PARENT_SCOPE)
    set(${out}_evidence "${evidences}" PARENT_SCOPE)
endfunction()
