# What both Windows toolchains share: Debian's MinGW-w64 compilers of the posix-threads
# variant (whose C++ library has std::thread) for QUILBEX_MINGW_PREFIX, which the including
# toolchain file sets with CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)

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
