# GREETING_SANITIZE: the address and undefined-behaviour sanitizers, whose
# runtime every binary then links; the checks of the shipped binary and its
# package do not apply to such a build. Sets sanitizers_on (1 or 0) and
# sanitizers_options, for compiling and linking alike.
if(GREETING_SANITIZE)
    set(sanitizers_on 1)
    set(sanitizers_options -fsanitize=address,undefined)
else()
    set(sanitizers_on 0)
    set(sanitizers_options "")
endif()
