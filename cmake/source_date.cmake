# The date that a build of this source carries, as seconds since the epoch:
# SOURCE_DATE_EPOCH when the builder sets it; else the last commit's, when
# the source is a git checkout of its own; else that of the newest entry of
# packaging/debian/changelog, as in a tarball made by git archive, which it
# says.
function(greeting_source_date source_dir out_epoch)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(${out_epoch} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
        return()
    endif()
    find_program(GREETING_GIT git)
    if(GREETING_GIT)
        # A tarball unpacked inside some other repository is not a checkout.
        execute_process(COMMAND ${GREETING_GIT} -C ${source_dir} rev-parse --show-toplevel
            OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        file(REAL_PATH "${source_dir}" source_real)
        if(top AND EXISTS "${top}")
            file(REAL_PATH "${top}" top)
        endif()
        if(top STREQUAL source_real)
            execute_process(COMMAND ${GREETING_GIT} -C ${source_dir} log -1 --format=%ct
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(epoch MATCHES "^[0-9]+$")
                set(${out_epoch} "${epoch}" PARENT_SCOPE)
                return()
            endif()
        endif()
    endif()
    # The newest entry comes first; its trailer line holds its date.
    file(STRINGS "${source_dir}/packaging/debian/changelog" trailer REGEX "^ -- .*>  "
        LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
    execute_process(COMMAND date -u -d "${date}" +%s
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "No date for this source: no git history, and packaging/debian/changelog "
            "has no entry whose date 'date' can read ('${date}').")
    endif()
    message(STATUS "No git history: the date comes from packaging/debian/changelog (${date})")
    set(${out_epoch} "${epoch}" PARENT_SCOPE)
endfunction()
