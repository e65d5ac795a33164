# What both Windows toolchains share; each sets KESTROVA_MINGW to its target
# triplet and CMAKE_SYSTEM_PROCESSOR first. Debian's posix-thread compilers,
# which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KESTROVA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTROVA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTROVA_MINGW}-windres)
# The binutils that read this target's programs (the other kind's cannot).
set(KESTROVA_OBJDUMP ${KESTROVA_MINGW}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTROVA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Self-contained executables: nothing to ship beside them but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the Windows programs under Wine; the script picks the loader and
# the project's prefix that fit the program's kind.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
