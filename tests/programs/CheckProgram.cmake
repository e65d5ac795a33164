# Checks a built Windows program without running it, so that a machine that
# cannot start it still checks what it ships. Fails unless PROGRAM
#   - is a Windows program of the expected BITS (32 or 64) and KIND (gui or console),
#   - imports only DLLs that every Windows has: nothing to install beside it,
#   - with VERSION, carries a version record with that file and product version,
#   - with ARCHITECTURE, has a manifest that names that architecture everywhere.
# Usage: cmake -DOBJDUMP=... -DPROGRAM=... -DBITS=32 -DKIND=gui [-DVERSION=...]
#        [-DARCHITECTURE=x86] -P CheckProgram.cmake
cmake_minimum_required(VERSION 3.25)

set(system_dlls ADVAPI32.DLL COMCTL32.DLL COMDLG32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL
                SHELL32.DLL USER32.DLL WS2_32.DLL)

execute_process(COMMAND ${OBJDUMP} -f -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()

if(BITS EQUAL 32)
  set(format pei-i386)
else()
  set(format pei-x86-64)
endif()
if(NOT headers MATCHES "file format ${format}\n")
  string(REGEX MATCH "file format [^\n]*" found "${headers}")
  message(FATAL_ERROR "${PROGRAM} is not a ${BITS}-bit Windows program (${found})")
endif()

if(KIND STREQUAL "gui")
  set(subsystem "00000002")
else()
  set(subsystem "00000003")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+${subsystem}")
  message(FATAL_ERROR "${PROGRAM} is not a Windows ${KIND} program")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} lists no imported DLL")
endif()
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOUPPER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not part of Windows")
  endif()
endforeach()

# The hex digits of `text` as UTF-16LE, the way the version record stores it.
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

if(VERSION)
  # Each value follows its key, both ending in a NUL, padded to four bytes.
  file(READ ${PROGRAM} contents HEX)
  utf16_hex("${VERSION}" value)
  foreach(key FileVersion ProductVersion)
    utf16_hex(${key} key_hex)
    if(NOT contents MATCHES "${key_hex}0000(0000)?${value}0000")
      message(FATAL_ERROR "${PROGRAM} has no version record with ${key} ${VERSION}")
    endif()
  endforeach()
endif()

if(ARCHITECTURE)
  file(STRINGS ${PROGRAM} named REGEX "processorArchitecture=")
  string(REGEX MATCHALL "processorArchitecture=\"[^\"]*\"" architectures "${named}")
  if(NOT architectures)
    message(FATAL_ERROR "${PROGRAM} has no manifest naming an architecture")
  endif()
  foreach(architecture IN LISTS architectures)
    if(NOT architecture STREQUAL "processorArchitecture=\"${ARCHITECTURE}\"")
      message(FATAL_ERROR "${PROGRAM}'s manifest says ${architecture}, not ${ARCHITECTURE}")
    endif()
  endforeach()
endif()
