# The date that a build of this source carries, as seconds since the epoch:
# SOURCE_DATE_EPOCH when the builder sets it, else that of the newest entry
# of packaging/debian/changelog, in a checkout and in a tarball alike.
function(greeting_source_date source_dir out_epoch)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(${out_epoch} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
        return()
    endif()
    # The newest entry comes first; its trailer line holds its date.
    file(STRINGS "${source_dir}/packaging/debian/changelog" trailer REGEX "^ -- .*>  "
        LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
    execute_process(COMMAND date -u -d "${date}" +%s
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "No date for this source: packaging/debian/changelog has no entry "
            "whose date 'date' can read ('${date}').")
    endif()
    set(${out_epoch} "${epoch}" PARENT_SCOPE)
endfunction()
