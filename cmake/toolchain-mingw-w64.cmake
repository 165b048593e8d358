# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian package g++-mingw-w64-x86-64).
# Everything is linked statically (libgcc, libstdc++, winpthread), so the .exe files run on
# their own, on Windows or under Wine, with no DLL beside them. CTest runs the test programs
# through Wine (Debian package wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers of the POSIX thread model: GoogleTest needs std::mutex, which GCC 12's win32
# thread model (the default x86_64-w64-mingw32-g++ on Debian) does not have.
set(MOSAIC_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MOSAIC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MOSAIC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MOSAIC_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross environment only; programs run on the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${MOSAIC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian's wine64 package installs its loader in /usr/lib/wine and puts nothing on PATH
# unless the wine package is installed too.
find_program(MOSAIC_WINE NAMES wine64 wine HINTS /usr/lib/wine
  DOC "Wine loader that runs the cross-built test programs")
if(MOSAIC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MOSAIC_WINE})
endif()
