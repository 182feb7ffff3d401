# Cross-building for 64-bit Windows with Debian's MinGW-w64. The -posix compilers use the posix
# thread model (std::mutex and std::thread need it); -static links libgcc, libstdc++ and
# winpthread into every executable, so a .exe needs no DLL beside it. Dependencies built for
# Windows are found under CMAKE_PREFIX_PATH (scripts/build-windows-deps makes them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Assimp's exported target names minizip and zlib as bare -l libraries (it finds them through
# pkg-config): the prefixes' lib folders are on the linker's path.
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -L${prefix}/lib")
endforeach()

# Headers, libraries and packages come from the MinGW sysroot and the dependency prefixes only;
# programs (the glad generator, pkg-config) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(CMAKE_PREFIX_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
endif()
