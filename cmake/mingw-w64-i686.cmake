# Cross-compiling for 32-bit Windows with Debian's MinGW-w64: quilbex32.exe, for boards
# that run DOS under NTVDM, which only 32-bit Windows has. Used by `make windows`:
#   cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUILBEX_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
