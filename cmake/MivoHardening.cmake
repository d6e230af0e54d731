# The hardening Debian builds its packages with: Debian 12's dpkg-buildflags with
# hardening=+all, and the stack clash and control-flow protection that later dpkg adds on
# amd64. For every target of this build; the Windows host is a CMake project of its own.
# Fortify only works with optimisation, so a Debug build goes without it rather than warn
# in every file.
option(MIVO_HARDENING "Build with Debian's hardening flags" ON)
if(MIVO_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32)
    add_compile_options(
        $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>
        -fstack-protector-strong
        -fstack-clash-protection
        -fcf-protection
        -Wformat
        -Werror=format-security)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
