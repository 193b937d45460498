# The distribution's hardening flags, as dpkg-buildflags gives them with hardening=+all:
# the program runs as root in directories that others write into. Fortified string and
# memory functions (where the build optimises), a strong stack protector, stack clash
# protection, a position-independent executable, and relocations made read-only and
# bound at start-up. No compiler ident in the binary (.comment, which Debian strips).
# Not for the sanitizer and fuzz builds, whose instrumentation takes their place, nor for
# the Windows program, which has its own loader.
set(QUILBEX_HARDENED OFF)
if(WIN32 OR QUILBEX_SANITIZE OR QUILBEX_FUZZ)
  return()
endif()
set(QUILBEX_HARDENED ON)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

add_compile_options(-fstack-protector-strong -fstack-clash-protection -fno-ident
  -Wformat -Werror=format-security
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
  "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
