# The version and the date of this source, both from the newest entry of
# debian/changelog, read once, here. An edit of the changelog
# configures the build again, so that a new entry reaches everything that
# carries them. Sets changelog_version and changelog_epoch, in seconds since
# the epoch: SOURCE_DATE_EPOCH where the builder sets it (dpkg-buildpackage
# does, from the same entry), else the entry's own date.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
# The newest entry's first line, then its trailer, which holds its date.
file(STRINGS ${changelog} newest REGEX "^[a-z]|^ -- " LIMIT_COUNT 2)
list(GET newest 0 head)
list(GET newest -1 trailer)
if(NOT head MATCHES "^greeting \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\)")
    message(FATAL_ERROR "${changelog}: no version in its first line: ${head}")
endif()
set(changelog_version ${CMAKE_MATCH_1})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(changelog_epoch $ENV{SOURCE_DATE_EPOCH})
else()
    string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
    execute_process(COMMAND date -u -d "${date}" +%s
        OUTPUT_VARIABLE changelog_epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR NOT changelog_epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${changelog}: the newest entry has no date that 'date' can read: "
            "'${trailer}'")
    endif()
endif()
