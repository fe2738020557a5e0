# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix-threads compilers), the tests
# run under wine. Use: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(sonikor_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${sonikor_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${sonikor_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${sonikor_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${sonikor_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Fully static: a dynamically linked program needs libwinpthread-1.dll and the compiler's DLLs
# beside it, and a missing DLL shows under wine only as exit code 53.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(SONIKOR_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SONIKOR_WINE})
