# What `cmake --install` puts into a prefix: what a host needs to build against the library and
# to ship with its program, and the sample host.
#
#   bin/      Qo_Halyard.dll, Qo_Log.dll, halyard.exe          (Linux: halyard)
#   lib/      import libraries: libQo_Halyard.dll.a (mingw), Qo_Halyard.lib (MSVC), the .def
#             files they are made from, the same for Qo_Log      (Linux: the .so files)
#             cmake/Qo_Halyard/ for find_package, pkgconfig/ (Linux)
#   include/  Qo_Halyard.h, Qo_Halyard_version.h
#   share/doc/Qo_Halyard/  README, changelog, docs, examples, bindings
#
# With HALYARD_SPLIT_DEBUG the installed binaries are stripped and their debug information goes
# to lib/debug/<file>.debug, which the stripped file names (a debug link), so a debugger given
# that folder finds it while the shipped DLL stays small.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(HALYARD_SPLIT_DEBUG "Install stripped binaries with their debug information apart" OFF)

set(halyard_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Qo_Halyard)
set(halyard_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/Qo_Halyard)

target_include_directories(Qo_Halyard
                           INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
if(NOT WIN32)
  # The installed library finds libQo_Log.so beside itself, the sample host in lib/.
  set_target_properties(Qo_Halyard PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(halyard PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()

install(TARGETS Qo_Halyard Qo_Log
        EXPORT Qo_HalyardTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS halyard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(halyard_man_page)
  install(FILES ${halyard_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/Qo_Halyard.h
              ${PROJECT_BINARY_DIR}/include/Qo_Halyard_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(WIN32)
  # dlltool's import libraries under MSVC's names, and the .def files they are made from.
  set(halyard_def ${PROJECT_SOURCE_DIR}/src/api/Qo_Halyard.def)
  if(HALYARD_WINDOWS_X86)
    set(halyard_def ${PROJECT_SOURCE_DIR}/src/api/Qo_Halyard.x86.def)
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/bin/Qo_Halyard.lib ${CMAKE_BINARY_DIR}/bin/Qo_Log.lib
                ${halyard_def} ${PROJECT_SOURCE_DIR}/qolog/Qo_Log.def
          DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/qo_halyard.pc.in
                 ${PROJECT_BINARY_DIR}/qo_halyard.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/qo_halyard.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

install(EXPORT Qo_HalyardTargets NAMESPACE Qo_Halyard:: DESTINATION ${halyard_cmake_dir})
configure_file(${PROJECT_SOURCE_DIR}/cmake/templates/Qo_HalyardConfig.cmake.in
               ${PROJECT_BINARY_DIR}/Qo_HalyardConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/Qo_HalyardConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/Qo_HalyardConfig.cmake
              ${PROJECT_BINARY_DIR}/Qo_HalyardConfigVersion.cmake
        DESTINATION ${halyard_cmake_dir})

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${halyard_doc_dir})
file(GLOB halyard_licence ${PROJECT_SOURCE_DIR}/LICENSE* ${PROJECT_SOURCE_DIR}/COPYING*)
if(halyard_licence)
  install(FILES ${halyard_licence} DESTINATION ${halyard_doc_dir})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${halyard_doc_dir}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/examples/minimal_host.c
              ${PROJECT_SOURCE_DIR}/examples/linked_host.c
        DESTINATION ${halyard_doc_dir}/examples)
if(EXISTS ${PROJECT_SOURCE_DIR}/bindings)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/ DESTINATION ${halyard_doc_dir}/bindings
          PATTERN "__pycache__" EXCLUDE PATTERN ".pytest_cache" EXCLUDE)
endif()

if(HALYARD_SPLIT_DEBUG)
  foreach(target Qo_Halyard Qo_Log halyard)
    get_target_property(type ${target} TYPE)
    if(WIN32 OR type STREQUAL "EXECUTABLE")
      set(folder ${CMAKE_INSTALL_BINDIR})
    else()
      set(folder ${CMAKE_INSTALL_LIBDIR})
    endif()
    install(CODE "
      set(binary \"\${CMAKE_INSTALL_PREFIX}/${folder}/$<TARGET_FILE_NAME:${target}>\")
      set(debug_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/debug\")
      set(debug \"\${debug_dir}/$<TARGET_FILE_NAME:${target}>.debug\")
      file(MAKE_DIRECTORY \"\${debug_dir}\")
      message(STATUS \"Debug information apart: \${debug}\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"\${binary}\" \"\${debug}\"
                      COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-debug --strip-unneeded
                              \"--add-gnu-debuglink=\${debug}\" \"\${binary}\"
                      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()
