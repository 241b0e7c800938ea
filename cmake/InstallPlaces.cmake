# Where an install puts the program, its data and the storefront library (GNUInstallDirs), and the
# two relative paths the program finds them by from its own folder, so the install can be moved.
include(GNUInstallDirs)

set(PELMO_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pelmo)
set(PELMO_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/pelmo)
set(PELMO_INSTALL_PROGRAM_NAME pelmo CACHE STRING "The program's file name in the install's program folder")
option(PELMO_INSTALL_UPDATE_KEY "Ship the update key (data/Ombrisk/UpdateKey.txt) in the install; without it the \
catalogue says updates come with the system's packages" ON)

function(pelmo_relative_from_program var dir)
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE full)
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE bin)
  file(RELATIVE_PATH rel ${bin} ${full})
  set(${var} "${rel}/" PARENT_SCOPE)
endfunction()
pelmo_relative_from_program(PELMO_DATA_FROM_PROGRAM ${PELMO_INSTALL_DATA_DIR})
pelmo_relative_from_program(PELMO_LIBRARY_FROM_PROGRAM ${PELMO_INSTALL_LIB_DIR})
