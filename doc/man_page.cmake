# Run at every build: the man page carries the date of the source it was
# built from, which a new changelog entry changes without a new configure.
include("${SOURCE_DIR}/cmake/source_date.cmake")
greeting_source_date("${SOURCE_DIR}" epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
string(TIMESTAMP MAN_DATE "%Y-%m-%d" UTC)
# Written only when it changes, so that nothing is rebuilt for nothing.
configure_file("${IN}" "${OUT}" @ONLY)
