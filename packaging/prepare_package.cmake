# Run by cpack on the tree it is about to pack, to make it what Debian's own
# tools would make.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

# Stripped as dh_strip strips: no symbols, and no .comment or .note section.
file(GLOB programs "${root}/*/bin/*")
foreach(program IN LISTS programs)
    execute_process(
        COMMAND "${CPACK_GREETING_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Debian ships man pages compressed; a plain install keeps them as written.
file(GLOB_RECURSE pages "${root}/*/share/man/man*/*.[1-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Directories that the install made on the way carry the packer's umask.
file(GLOB_RECURSE dirs LIST_DIRECTORIES true "${root}/*")
foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
        file(CHMOD "${dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
            GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
