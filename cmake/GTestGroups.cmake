# Registers a GoogleTest binary's cases with CTest (run with -P after each link of the binary).
# Each suite runs as one CTest entry, its cases one after another in one process: a sanitized
# binary takes most of a second to start and to check its heap at exit, far more than most cases
# take, and the test main still gives every case a fresh scratch folder. The suites named in
# OWN_PROCESS (a ';'-list; "*" for all) keep one process per case: those whose cases set state a
# process reads only once (the environment at start, signal dispositions, a loaded library).
#
# In: PROGRAM, CTEST_FILE, WORKDIR, OWN_PROCESS, ENVIRONMENT (a '|'-list of NAME=VALUE),
#     SUITE_TIMEOUT (seconds one entry may take), LIST_TIMEOUT, MAX_CASES (the most cases one
#     entry runs).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  TIMEOUT ${LIST_TIMEOUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
endif()

string(REPLACE "|" ";" env "${ENVIRONMENT}")
set(out "# Written by cmake/GTestGroups.cmake from ${PROGRAM} --gtest_list_tests; do not edit.\n")

# Bracket arguments keep suite and case names (which may hold '/', '.' and '*') literal.
function(entry name filter more)
  string(APPEND out "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND out "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] "
                    "ENVIRONMENT [==[${env}]==]${more})\n")
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Lists of cases are flushed suite by suite: a suite's line ends in '.', its cases are indented.
set(suite "")
set(cases "")
set(total 0)
macro(flush)
  if(NOT suite STREQUAL "" AND cases)
    string(REGEX REPLACE "/.*" "" plain_suite "${suite}")
    if("*" IN_LIST own OR suite IN_LIST own OR plain_suite IN_LIST own)
      # A case alone is skipped when GoogleTest says so, as CTest's own GoogleTest support has it.
      # It may take as long as a suite (a whole game of levels, say).
      foreach(c IN LISTS cases)
        entry("${suite}.${c}" "${suite}.${c}" " TIMEOUT ${SUITE_TIMEOUT} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
      endforeach()
    else()
      # A fresh tree has no timings yet: a suite's size stands for its cost, so CTest starts the
      # longest suites first and the run does not end waiting on one of them. A suite passes when
      # its process does: the cases it skips say so in its output, and a skip pattern would also
      # match a suite whose every case failed.
      list(LENGTH cases n)
      if(n LESS_EQUAL MAX_CASES)
        entry("${suite}.*" "${suite}.*" " TIMEOUT ${SUITE_TIMEOUT} COST ${n}")
      else()
        # A long suite (a table of whole levels, say) is cut into parts of at most MAX_CASES
        # cases, which run side by side like any other entries.
        math(EXPR parts "(${n} + ${MAX_CASES} - 1) / ${MAX_CASES}")
        set(part 0)
        set(filter "")
        set(in_part 0)
        foreach(c IN LISTS cases)
          string(APPEND filter ":${suite}.${c}")
          math(EXPR in_part "${in_part} + 1")
          if(in_part EQUAL MAX_CASES)
            math(EXPR part "${part} + 1")
            string(SUBSTRING "${filter}" 1 -1 filter)
            entry("${suite}.* (${part} of ${parts})" "${filter}" " TIMEOUT ${SUITE_TIMEOUT} COST ${in_part}")
            set(filter "")
            set(in_part 0)
          endif()
        endforeach()
        if(in_part GREATER 0)
          math(EXPR part "${part} + 1")
          string(SUBSTRING "${filter}" 1 -1 filter)
          entry("${suite}.* (${part} of ${parts})" "${filter}" " TIMEOUT ${SUITE_TIMEOUT} COST ${in_part}")
        endif()
      endif()
    endif()
  endif()
  set(cases "")
endmacro()

string(REPLACE ";" "," own "${OWN_PROCESS}")
string(REPLACE "," ";" own "${own}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ][^ #]*)\\.( *#.*)?$")
    set(next "${CMAKE_MATCH_1}")
    flush()
    set(suite "${next}")
  elseif(line MATCHES "^  ([^ #]+)")
    set(c "${CMAKE_MATCH_1}")
    # Disabled cases are not run, as GoogleTest itself skips them.
    if(NOT c MATCHES "^DISABLED_" AND NOT suite MATCHES "^(.*/)?DISABLED_")
      list(APPEND cases "${c}")
      math(EXPR total "${total} + 1")
    endif()
  endif()
endforeach()
flush()
string(APPEND out "# ${total} cases\n")
file(WRITE "${CTEST_FILE}" "${out}")
