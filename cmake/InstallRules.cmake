# The install: `cmake --install <build> [--prefix <folder>]` (DESTDIR honoured) lays the game out
# as Linux expects, read-only at run time:
#   <bindir>/pelmo                        the program
#   <libdir>/pelmo/Ombrisk/Ombrisk.dll    the storefront library
#   <datadir>/pelmo/Pelmo0.apk            the game's data
#   <datadir>/pelmo/Ombrisk/              the library's data (packs, resources, compiled pictures, update key)
#   <datadir>/pelmo/pelmo-layout          the marker by which the program knows it runs installed
# The run folder (build/dist) has no marker, so it keeps working where it stands.
install(PROGRAMS $<TARGET_FILE:Pelmo> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${PELMO_INSTALL_PROGRAM_NAME})
install(FILES $<TARGET_FILE:Ombrisk> DESTINATION ${PELMO_INSTALL_LIB_DIR}/Ombrisk)
install(FILES ${PELMO_DIST_DIR}/Pelmo0.apk DESTINATION ${PELMO_INSTALL_DATA_DIR})
# What the library's data generator wrote, as the run folder has it; nothing a run left there.
install(DIRECTORY ${PELMO_LIBRARY_DATA}/ DESTINATION ${PELMO_INSTALL_DATA_DIR}/Ombrisk)
if(PELMO_INSTALL_UPDATE_KEY)
  install(FILES ${CMAKE_SOURCE_DIR}/data/Ombrisk/UpdateKey.txt DESTINATION ${PELMO_INSTALL_DATA_DIR}/Ombrisk)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/pelmo-layout "installed\n")
install(FILES ${CMAKE_BINARY_DIR}/pelmo-layout DESTINATION ${PELMO_INSTALL_DATA_DIR})
# The program and the library are installed under names of their own, not as targets, so the
# strip that `cmake --install --strip` and the package ask for is done here, as it is for targets.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP AND EXISTS \"${CMAKE_STRIP}\")
    foreach(f \"${CMAKE_INSTALL_BINDIR}/${PELMO_INSTALL_PROGRAM_NAME}\" \"${PELMO_INSTALL_LIB_DIR}/Ombrisk/Ombrisk.dll\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${f}\")
    endforeach()
  endif()")
