# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all on
# amd64), for every target of this build; the Windows host is a CMake project of its own.
# Fortify only works with optimisation, so a Debug build goes without it rather than warn
# in every file.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32)
    add_compile_options(
        $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>
        -fstack-protector-strong
        -fstack-clash-protection
        -fcf-protection
        -Wformat
        -Werror=format-security)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
