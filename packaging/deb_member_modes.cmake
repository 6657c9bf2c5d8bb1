# Run by cpack on the .deb it has just made. cpack gives the package's own
# members (debian-binary, control.tar.gz, data.tar.gz) the modes of its
# temporary files, and so the packer's umask. Each member's ar header holds
# its mode as 8 bytes of octal text, 40 bytes in: they become 0644, what the
# usual umask 022 gives, and the package the same bytes under any umask.
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/mode" "100644  ")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${deb}" size)
    set(at 8)  # past the "!<arch>\n" magic
    while(at LESS size)
        file(READ "${deb}" header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        if(NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${deb}: no ar member header at byte ${at}")
        endif()
        math(EXPR mode_at "${at} + 40")
        execute_process(
            COMMAND dd "of=${deb}" bs=1 seek=${mode_at} conv=notrunc status=none
            INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/mode"
            COMMAND_ERROR_IS_FATAL ANY)
        # Members start on even bytes.
        math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
