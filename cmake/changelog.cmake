# The version and the date of this source, both from the newest entry of
# debian/changelog, read once, here. An edit of the changelog
# configures the build again, so that a new entry reaches everything that
# carries them. Sets changelog_version and changelog_epoch, in seconds since
# the epoch: SOURCE_DATE_EPOCH where the builder sets it (dpkg-buildpackage
# does, from the same entry), else the entry's own date.
set(changelog_file ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_file})
# The newest entry's first line, then its trailer, which holds its date.
file(STRINGS ${changelog_file} changelog_newest REGEX "^[a-z]|^ -- " LIMIT_COUNT 2)
list(GET changelog_newest 0 changelog_head)
list(GET changelog_newest -1 changelog_trailer)
if(NOT changelog_head MATCHES "^greeting \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\)")
    message(FATAL_ERROR "${changelog_file}: no version in its first line: ${changelog_head}")
endif()
set(changelog_version ${CMAKE_MATCH_1})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(changelog_epoch $ENV{SOURCE_DATE_EPOCH})
else()
    string(REGEX REPLACE "^ -- .*>  " "" changelog_date "${changelog_trailer}")
    execute_process(COMMAND date -u -d "${changelog_date}" +%s
        OUTPUT_VARIABLE changelog_epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE changelog_failed)
    if(changelog_failed OR NOT changelog_epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${changelog_file}: the newest entry has no date that 'date' can read: "
            "'${changelog_trailer}'")
    endif()
endif()
