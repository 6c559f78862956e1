# What the two Windows cross builds share; the toolchain file of each architecture sets
# CMAKE_SYSTEM_PROCESSOR and HALYARD_MINGW_TRIPLE, then includes this.
#
# The posix thread model gives the full <thread>/<mutex> library. The runtime is linked
# statically, so a host needs nothing beside Qo_Halyard.dll but Qo_Log.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${HALYARD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HALYARD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HALYARD_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${HALYARD_MINGW_TRIPLE}-dlltool)
set(CMAKE_OBJDUMP ${HALYARD_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${HALYARD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and tools run under Wine, through the runner that sets up the prefix and the drives.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
