# GoogleTest for the Windows cross build: compiled from Debian's source package (googletest,
# in /usr/src/googletest) with the target's compiler, since no Windows build of it is packaged.
# Provides the same imported names as CMake's own FindGTest.
set(HALYARD_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the target")

if(NOT TARGET gtest)
  if(NOT EXISTS ${HALYARD_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${HALYARD_GTEST_SOURCE}"
                        " (apt-get install googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${HALYARD_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Our warning flags are not GoogleTest's.
  foreach(gtest_target gtest gtest_main gmock gmock_main)
    set_property(TARGET ${gtest_target} PROPERTY COMPILE_OPTIONS -w)
  endforeach()
endif()

foreach(gtest_target gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${gtest_target})
    add_library(GTest::${gtest_target} ALIAS ${gtest_target})
  endif()
endforeach()
if(NOT TARGET GTest::GTest)
  add_library(GTest::GTest ALIAS gtest)
  add_library(GTest::Main ALIAS gtest_main)
endif()
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
