# Small helpers shared by every folder's CMakeLists.

# pelmo_glob_sources(<var> <dir>...) : every .cpp below the given folders, re-globbed at build time,
# so that adding a file needs no CMake edit.
function(pelmo_glob_sources var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# pelmo_without_fuzz_coverage() : the sources of the current folder and below are compiled without
# libFuzzer's coverage (a PELMO_FUZZ tree gives it to every library the fuzz targets reach): tests
# and benchmarks are never fuzzed, and the coverage costs their compile time and their runs.
function(pelmo_without_fuzz_coverage)
  get_property(options DIRECTORY PROPERTY COMPILE_OPTIONS)
  list(REMOVE_ITEM options -fsanitize=fuzzer-no-link)
  set_property(DIRECTORY PROPERTY COMPILE_OPTIONS ${options})
endfunction()

# pelmo_register_gtests(<target> WORKDIR <folder> [OWN_PROCESS <suite>...]) : registers a GoogleTest
# binary's cases with CTest, listed after each link. A suite is one CTest entry that runs its cases in
# one process (each case still in a fresh scratch folder: see tests/TestMain.cpp), or a few entries
# of at most 12 cases each when it is longer, so its cases still run side by side; a suite named in
# OWN_PROCESS ("*" for every suite) has a CTest entry, and a process, per case: for cases that
# change what a process sets up only once (the environment read at start, signal dispositions, a
# library loaded for good). A new *_test.cpp needs no CMake edit either way.
# The most one entry may run, in seconds: generous, so that only a hang ends one on a busy machine.
# A tree that judges mutants sets it lower (tools/scripts/mutants.sh), since a mutant may hang a case.
set(PELMO_TEST_TIMEOUT 3600 CACHE STRING "Seconds one CTest entry of a test program may take")
function(pelmo_register_gtests target)
  cmake_parse_arguments(ARG "" "WORKDIR" "OWN_PROCESS" ${ARGN})
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_cases.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  string(REPLACE ";" "," own "${ARG_OWN_PROCESS}")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${ctest_file}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DCTEST_FILE=${ctest_file}
      -DWORKDIR=${ARG_WORKDIR} -DOWN_PROCESS=${own} -DLIST_TIMEOUT=600 -DSUITE_TIMEOUT=${PELMO_TEST_TIMEOUT} -DMAX_CASES=12
      "-DENVIRONMENT=SDL_VIDEODRIVER=dummy|SDL_AUDIODRIVER=dummy|PELMO_HEADLESS=1"
      -P ${CMAKE_SOURCE_DIR}/cmake/GTestGroups.cmake
    VERBATIM)
  # A changed registration rule takes effect at the next build, as a changed source would.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/GTestGroups.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# pelmo_add_test_dir(<name> LIBS <libs...> [OWN_PROCESS <suite>...]) : one GoogleTest binary from
# every *_test.cpp of the current folder and its subfolders, registered with CTest by
# pelmo_register_gtests. The working folder is a scratch folder in the build tree so tests may
# write files.
function(pelmo_add_test_dir name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;OWN_PROCESS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  file(GLOB_RECURSE helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_helpers.cpp)
  # The shared main is compiled once for every test binary.
  if(NOT TARGET pelmo_test_main)
    add_library(pelmo_test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
    target_include_directories(pelmo_test_main PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(pelmo_test_main PRIVATE GTest::gtest)
  endif()
  add_executable(${name} ${srcs} ${helpers})
  target_link_libraries(${name} PRIVATE pelmo_test_main ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PELMO_TEST_INPUTS="${CMAKE_CURRENT_SOURCE_DIR}/inputs"
    PELMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PELMO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/work_${name})
  file(MAKE_DIRECTORY ${workdir})
  pelmo_register_gtests(${name} WORKDIR ${workdir} OWN_PROCESS ${ARG_OWN_PROCESS})
endfunction()

# pelmo_add_fuzzer(<name> [QUIET] LIBS <libs...> [SOURCES <files...>]) : a fuzz target from
# tests/fuzz/<name>_fuzz.cpp, which defines LLVMFuzzerTestOneInput, and any shared support sources.
# With PELMO_FUZZ (clang) it is a libFuzzer program; otherwise it is linked with a replay driver.
# Either way CTest feeds it every file of tests/fuzz/corpus/<name>/ once, so the seeds stay
# crash-free (and sanitizer-clean) in every test run, and a PELMO_FUZZ tree serves the test suite
# and tools/scripts/fuzz.sh from one build. QUIET: the replay also fails when the target writes
# anything to the standard output (a long fuzzing run would print it millions of times).
function(pelmo_add_fuzzer name)
  cmake_parse_arguments(ARG "QUIET" "" "LIBS;SOURCES" ${ARGN})
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${name}_fuzz.cpp)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  add_executable(fuzz_${name} ${src} ${ARG_SOURCES})
  if(PELMO_FUZZ)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The replay driver is compiled once for every target.
    if(NOT TARGET fuzz_replay_driver)
      add_library(fuzz_replay_driver OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/FuzzReplay.cpp)
    endif()
    target_link_libraries(fuzz_${name} PRIVATE fuzz_replay_driver)
  endif()
  if(PELMO_BUILD_TESTS)
    add_test(NAME fuzz_replay.${name} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:fuzz_${name}>
      -DCORPUS=${corpus} -DQUIET=${ARG_QUIET} -DLIBFUZZER=${PELMO_FUZZ}
      -P ${CMAKE_SOURCE_DIR}/tests/fuzz/ReplayCorpus.cmake)
  endif()
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# pelmo_publish_folders(<target> <folder>...) : the target's public include root is a folder of its
# own in the build tree that holds links to just the given source folders (paths from the repository
# root, e.g. "storefront/blit"). Includes keep their one root-relative style, and a target sees only
# its own folders and those of what it links publicly: a forbidden include fails to compile.
function(pelmo_publish_folders target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
