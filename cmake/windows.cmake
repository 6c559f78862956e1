# The Windows build (mingw-w64 cross build, run under Wine). Included by the top-level list
# before any target exists.
#
# Everything that runs lands in one folder, bin/, beside the two DLLs, so the tools and tests
# find Qo_Log.dll and Qo_Halyard.dll the way a host's program does.

enable_language(RC)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# Programs run under Wine with one private prefix per build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run --prefix
                                  ${CMAKE_BINARY_DIR}/wineprefix)
# GoogleTest is built from Debian's source package for the target (cmake/windows/FindGTest.cmake).
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(HALYARD_WINDOWS_X86 TRUE)
else()
  set(HALYARD_WINDOWS_X86 FALSE)
endif()
find_program(HALYARD_DLLTOOL NAMES ${CMAKE_DLLTOOL} ${HALYARD_MINGW_TRIPLE}-dlltool REQUIRED)
find_program(HALYARD_OBJDUMP NAMES ${CMAKE_OBJDUMP} ${HALYARD_MINGW_TRIPLE}-objdump REQUIRED)

# Gives a DLL target its export table and version resource, and makes its import library from
# the .def with dlltool; called where the target is defined.
#
#   halyard_windows_dll(<target> DEF <def> [DEF_X86 <def>] RC <rc>)
#
# DEF_X86 is for __stdcall exports on x86: that .def names the decorated symbols
# (KvGetFileInfo@8), the DLL is linked with --kill-at so it exports the plain names, and the
# import library is made with --kill-at too, keeping the decorated symbols a host's compiler asks
# for. The linker's own import library would drop the decoration, so dlltool's replaces it: what
# links the target inside this build uses the same library as a host. A copy stays beside the
# DLL as <target>.lib.
function(halyard_windows_dll target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DEF;DEF_X86;RC" "")
  set(def ${arg_DEF})
  set(dlltool_options)
  if(HALYARD_WINDOWS_X86 AND arg_DEF_X86)
    set(def ${arg_DEF_X86})
    set(dlltool_options --kill-at)
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
  get_filename_component(def ${def} ABSOLUTE)
  target_sources(${target} PRIVATE ${def} ${arg_RC})
  # The version resource takes its numbers from the version header.
  target_link_libraries(${target} PRIVATE halyard_headers)
  set_target_properties(${target} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                                             LINK_DEPENDS ${def})
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${HALYARD_DLLTOOL} --input-def ${def} --dllname $<TARGET_FILE_NAME:${target}>
            --output-lib $<TARGET_LINKER_FILE:${target}> ${dlltool_options}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_LINKER_FILE:${target}>
            $<TARGET_FILE_DIR:${target}>/${target}.lib
    COMMENT "Import library of ${target} from its .def"
    VERBATIM)
endfunction()
