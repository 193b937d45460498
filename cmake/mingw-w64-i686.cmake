# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 (the posix-threads variant,
# whose C++ library has std::thread): quilbex32.exe, for boards that run DOS under NTVDM,
# which only 32-bit Windows has. Used by `make windows`:
#   cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUILBEX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILBEX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILBEX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILBEX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILBEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe with the C and C++ runtimes and winpthread inside: nothing to copy beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
