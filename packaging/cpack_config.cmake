# Read by cpack when it packs, so that a later commit built in the same tree
# packs with its own date.
include("${CPACK_GREETING_SOURCE_DIR}/cmake/source_date.cmake")
greeting_source_date("${CPACK_GREETING_SOURCE_DIR}" epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
