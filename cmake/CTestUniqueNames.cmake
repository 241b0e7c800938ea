# Fails when two CTest entries of the build tree share a name (run with -P as a test of its own):
# suites of one name in two test programs make two entries that `ctest -R` and a rerun of the
# failed entries cannot tell apart.
# In: BUILD_DIR (the tree whose entries are listed).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" -N
  WORKING_DIRECTORY "${BUILD_DIR}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${rc}):\n${errors}")
endif()
# Names may hold ";", which a CMake list would split at: it is written out while the lines are read.
string(REPLACE ";" "<semicolon>" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
set(twice "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *Test +#[0-9]+: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    math(EXPR count "${count} + 1")
    if(name IN_LIST names)
      list(APPEND twice "${name}")
    else()
      list(APPEND names "${name}")
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "ctest -N listed no entries in ${BUILD_DIR}")
endif()
if(twice)
  list(REMOVE_DUPLICATES twice)
  list(JOIN twice "\n  " shown)
  message(FATAL_ERROR "CTest entries that share a name (rename a suite in one of the programs):\n  ${shown}")
endif()
message(STATUS "${count} CTest entries, every name its own")
