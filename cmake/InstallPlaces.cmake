# Where an install puts the program, its data and the storefront library (GNUInstallDirs), and the
# two relative paths the program finds them by from its own folder, so the install can be moved.
include(GNUInstallDirs)

set(PELMO_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pelmo)
set(PELMO_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/pelmo)
set(PELMO_INSTALL_PROGRAM_NAME pelmo CACHE STRING "The program's file name in the install's program folder")
# An install is updated by the system's packages unless its distributor serves signed updates: the
# key in data/Ombrisk/UpdateKey.txt is a placeholder, no distributor's, and the catalogue's address is
# the loopback one the tests serve, so an install that shipped them would ask the player's own
# machine for updates that never come. Without a key the catalogue's update
# page says that updates come with the system's packages and fetches nothing. The run folder
# (build/dist) keeps the placeholder key, and the tests install their own.
option(PELMO_INSTALL_UPDATE_KEY "Ship data/Ombrisk/UpdateKey.txt as the install's update key (only with a \
distributor's own key and update server); without it the catalogue says updates come with the system's packages" OFF)
set(PELMO_PLACEHOLDER_UPDATE_KEY f0cf924e23a448590d3d6b070f1c2a280ca2f6c81b37299d6d2f0badb316d688)
if(PELMO_INSTALL_UPDATE_KEY)
  file(STRINGS ${CMAKE_SOURCE_DIR}/data/Ombrisk/UpdateKey.txt shipped_key LIMIT_COUNT 1)
  string(STRIP "${shipped_key}" shipped_key)
  if(shipped_key STREQUAL PELMO_PLACEHOLDER_UPDATE_KEY)
    message(WARNING "PELMO_INSTALL_UPDATE_KEY ships the placeholder key of data/Ombrisk/UpdateKey.txt: "
      "it is no distributor's key, and the install's players would be offered updates that never come. "
      "Replace the key with your own (and the catalogue's address with your update server), or leave the option OFF.")
  endif()
endif()

function(pelmo_relative_from_program var dir)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE full)
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE bin)
  file(RELATIVE_PATH rel ${bin} ${full})
  set(${var} "${rel}/" PARENT_SCOPE)
endfunction()
pelmo_relative_from_program(PELMO_DATA_FROM_PROGRAM ${PELMO_INSTALL_DATA_DIR})
pelmo_relative_from_program(PELMO_LIBRARY_FROM_PROGRAM ${PELMO_INSTALL_LIB_DIR})
