# Precompiled headers: every C++ target of the build parses the standard headers (and the tests
# GoogleTest's) once per set of compiler flags instead of once per source file. They are most of a
# source file's compile time here: a test source's 3 to 8 seconds are 2 to 4 of them.

# A compiler cache misses on every source that uses a precompiled header unless set up for it, so a
# tree configured with a compiler launcher (ccache) keeps compiling them without.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(pelmo_pch_default OFF)
else()
  set(pelmo_pch_default ON)
endif()
option(PELMO_PCH "Precompile the standard headers (and GoogleTest's in the tests) for every C++ target" ${pelmo_pch_default})

# The standard headers the sources include most; one more in the list costs a source nothing that
# does not use it.
set(PELMO_PCH_HEADERS
  <algorithm> <array> <atomic> <cerrno> <chrono> <climits> <cmath> <condition_variable> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <filesystem> <fstream> <functional> <iterator>
  <limits> <map> <memory> <mutex> <new> <optional> <random> <set> <sstream> <string> <string_view>
  <system_error> <thread> <utility> <vector>)

# pelmo_pch_collect(<var> <dir>) : every buildsystem target of <dir> and the folders below it.
function(pelmo_pch_collect var dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    pelmo_pch_collect(below ${sub})
    list(APPEND found ${below})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# pelmo_precompile_all() : run once all targets are defined (deferred from the top CMakeLists). A
# precompiled header serves only sources compiled with the flags it was made with (optimisation,
# sanitizers and coverage, visibility, PIC or PIE), so the targets are grouped by those, and each
# group shares one header made by a small object library given the same flags. Definitions need
# not match: clang takes a source's extra ones on top of the header's.
function(pelmo_precompile_all)
  if(NOT PELMO_PCH)
    return()
  endif()
  pelmo_pch_collect(targets ${CMAKE_SOURCE_DIR})
  set(groups "")
  foreach(t IN LISTS targets)
    get_target_property(kind ${t} TYPE)
    if(NOT kind MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "cmake/empty\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    get_target_property(options ${t} COMPILE_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    get_target_property(inlines ${t} VISIBILITY_INLINES_HIDDEN)
    get_target_property(pic ${t} POSITION_INDEPENDENT_CODE)
    # The tests' own main is compiled with them, but links GoogleTest alone.
    get_target_property(libs ${t} LINK_LIBRARIES)
    set(gtest OFF)
    if(libs MATCHES "GTest::" OR t STREQUAL "pelmo_test_main")
      set(gtest ON)
    endif()
    set(pie OFF)
    if(kind STREQUAL "EXECUTABLE" AND pic)
      set(pie ON)
    endif()
    string(MD5 key "${options}|${visibility}|${inlines}|${pic}|${pie}|${gtest}")
    string(SUBSTRING ${key} 0 8 key)
    set(holder pelmo_pch_${key})
    if(NOT TARGET ${holder})
      add_library(${holder} OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
      set_target_properties(${holder} PROPERTIES COMPILE_OPTIONS "${options}")
      if(visibility)
        set_target_properties(${holder} PROPERTIES CXX_VISIBILITY_PRESET "${visibility}")
      endif()
      if(inlines)
        set_target_properties(${holder} PROPERTIES VISIBILITY_INLINES_HIDDEN "${inlines}")
      endif()
      if(pie)
        # An object library compiles with -fPIC; the programs of its group with -fPIE.
        set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${holder} PRIVATE -fPIE)
      elseif(pic)
        set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      else()
        set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      endif()
      set(headers ${PELMO_PCH_HEADERS})
      if(gtest)
        target_link_libraries(${holder} PRIVATE GTest::gtest)
        list(APPEND headers <gtest/gtest.h>)
      endif()
      list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
      list(TRANSFORM headers APPEND ">")
      target_precompile_headers(${holder} PRIVATE ${headers})
      list(APPEND groups ${holder})
    endif()
    target_precompile_headers(${t} REUSE_FROM ${holder})
  endforeach()
  list(LENGTH groups n)
  message(STATUS "Precompiled headers: ${n} sets of flags")
endfunction()
