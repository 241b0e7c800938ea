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

# pelmo_add_test_dir(<name> LIBS <libs...>) : one GoogleTest binary from every *_test.cpp of the
# current folder and its subfolders, registered with CTest. The working folder is a scratch folder
# in the build tree so tests may write files.
function(pelmo_add_test_dir name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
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
  gtest_discover_tests(${name} WORKING_DIRECTORY ${workdir} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;PELMO_HEADLESS=1")
endfunction()

# pelmo_add_fuzzer(<name> [QUIET] LIBS <libs...> [SOURCES <files...>]) : a fuzz target from
# tests/fuzz/<name>_fuzz.cpp, which defines LLVMFuzzerTestOneInput, and any shared support sources.
# With PELMO_FUZZ (clang) it is a libFuzzer program; otherwise it is linked with a replay driver and
# CTest feeds it every file of tests/fuzz/corpus/<name>/, so the seeds stay crash-free (and
# sanitizer-clean) in every ordinary test run. QUIET: the replay also fails when the target writes
# anything to the standard output (a long fuzzing run would print it millions of times).
function(pelmo_add_fuzzer name)
  cmake_parse_arguments(ARG "QUIET" "" "LIBS;SOURCES" ${ARGN})
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${name}_fuzz.cpp)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(PELMO_FUZZ)
    add_executable(fuzz_${name} ${src} ${ARG_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The replay driver is compiled once for every target.
    if(NOT TARGET fuzz_replay_driver)
      add_library(fuzz_replay_driver OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/FuzzReplay.cpp)
    endif()
    add_executable(fuzz_${name} ${src} ${ARG_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE fuzz_replay_driver)
    if(ARG_QUIET)
      add_test(NAME fuzz_replay.${name} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:fuzz_${name}>
        -DCORPUS=${corpus} -P ${CMAKE_SOURCE_DIR}/tests/fuzz/ExpectQuiet.cmake)
    else()
      add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${corpus})
    endif()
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
