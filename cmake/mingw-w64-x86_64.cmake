# Cross build for Windows x64 with mingw-w64 (the POSIX-thread compilers), as
# scripts/build-windows and scripts/windows-deps use it:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#         -DUM_WINDOWS_DEPS_PREFIX="$(scripts/windows-deps --prefix)" ...
# Libraries and packages are looked up in the dependency prefix only, through
# pkg-config and CMake package files; programs are linked fully static, and
# test programs run under Wine (scripts/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT UM_WINDOWS_DEPS_PREFIX AND DEFINED ENV{UM_WINDOWS_DEPS_PREFIX})
  set(UM_WINDOWS_DEPS_PREFIX "$ENV{UM_WINDOWS_DEPS_PREFIX}")
endif()
set(UM_WINDOWS_DEPS_PREFIX "${UM_WINDOWS_DEPS_PREFIX}" CACHE PATH
  "The prefix scripts/windows-deps built the static libraries into")
# try_compile projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UM_WINDOWS_DEPS_PREFIX)

# The mingw-w64 system files, then the dependency prefix; nothing of the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${UM_WINDOWS_DEPS_PREFIX})
set(CMAKE_PREFIX_PATH ${UM_WINDOWS_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the prefix's .pc files and no host ones.
set(ENV{PKG_CONFIG_LIBDIR} "${UM_WINDOWS_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# One self-contained .exe: libgcc, libstdc++ and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Test programs (ctest, gtest discovery) run under Wine in a private prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
