# The test suite's peers: independent programs and libraries that the tests hold the library
# against (libgpod, ffmpeg, ffprobe, lame, mutagen, Mono, pytest) and help2man for the manual
# page. A newcomer's build skips what needs a missing one; with HALYARD_REQUIRE_PEERS (CI) a
# missing peer stops the configure, so that no check is skipped unseen.
function(halyard_peer_missing what)
  if(HALYARD_REQUIRE_PEERS)
    message(FATAL_ERROR "${what} not found, and HALYARD_REQUIRE_PEERS is ON "
                        "(scripts/install-deps installs it)")
  else()
    message(STATUS "${what} not found: what needs it skips (scripts/install-deps installs it)")
  endif()
endfunction()

# Each program named, as the tests run it from the shell.
function(halyard_require_programs)
  foreach(program IN LISTS ARGN)
    find_program(HALYARD_PEER_${program} ${program})
    if(NOT HALYARD_PEER_${program})
      halyard_peer_missing(${program})
    endif()
  endforeach()
endfunction()

# A Python module, as the tests import it: with Debian's python3 first, else the one on PATH.
function(halyard_require_python_module module)
  foreach(python /usr/bin/python3 python3)
    execute_process(COMMAND ${python} -c "import ${module}" RESULT_VARIABLE result
                    OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
      return()
    endif()
  endforeach()
  halyard_peer_missing("the Python module ${module}")
endfunction()
