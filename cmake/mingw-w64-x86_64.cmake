# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads: the framework needs
# std::thread and std::mutex). Used by tools/build-windows.sh.
#
# KORBIX_WINDOWS_DEPS names the folder where the Windows builds of libpng, libjpeg and GoogleTest
# were installed; it is searched like the MinGW system folder.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORBIX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${KORBIX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORBIX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER  ${KORBIX_MINGW}-windres)
set(CMAKE_AR           /usr/bin/${KORBIX_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${KORBIX_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORBIX_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${KORBIX_MINGW})
if(KORBIX_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${KORBIX_WINDOWS_DEPS})
endif()

# Build tools come from this machine; libraries, headers and packages only from the target's folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, the compiler's run-time and winpthread included: a host loads one DLL and
# nothing beside it. (These must stay the _INIT variables: CMAKE_*_LINKER_FLAGS given on the
# command line would replace them.)
set(KORBIX_STATIC_LINK "-static-libgcc -static-libstdc++ -static")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${KORBIX_STATIC_LINK}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${KORBIX_STATIC_LINK}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${KORBIX_STATIC_LINK}")
