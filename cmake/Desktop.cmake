# The game as a desktop sees it: the menu entry, the icons of the hicolor theme, the AppStream
# metainfo and the manual page, and the window identity the program is built with so that its
# window matches the entry. The icons are drawn by tools/icongen (with the window's own icon, which
# the program compiles in); the texts are small templates in data/desktop/ filled in here.
include(GNUInstallDirs)

set(PELMO_APP_ID net.pelmo.glorpers CACHE STRING
    "Application id: the desktop entry's and metainfo's name, the icon's name and the window class")
# The entry, the metainfo and the manual page start and name the installed program.
set(PELMO_INSTALLED_PROGRAM ${PELMO_INSTALL_PROGRAM_NAME})
string(TOUPPER "${PELMO_INSTALLED_PROGRAM}" PELMO_INSTALLED_PROGRAM_UPPER)

set(PELMO_DESKTOP_DIR ${CMAKE_BINARY_DIR}/generated/desktop CACHE INTERNAL "the generated desktop files")
set(PELMO_ICON_SIDES 16 24 32 48 64 128 256 CACHE INTERNAL "the hicolor sizes icongen draws")
set(PELMO_DESKTOP_ENTRY ${PELMO_DESKTOP_DIR}/${PELMO_APP_ID}.desktop CACHE INTERNAL "the desktop entry")
set(PELMO_METAINFO ${PELMO_DESKTOP_DIR}/${PELMO_APP_ID}.metainfo.xml CACHE INTERNAL "the AppStream metainfo")
set(pelmo_icons)
foreach(side IN LISTS PELMO_ICON_SIDES)
  list(APPEND pelmo_icons ${PELMO_DESKTOP_DIR}/hicolor/${side}x${side}/apps/${PELMO_APP_ID}.png)
endforeach()
set(pelmo_window_icon ${PELMO_DESKTOP_DIR}/WindowIcon.cpp)
add_custom_command(
  OUTPUT ${pelmo_icons} ${pelmo_window_icon}
  COMMAND $<TARGET_FILE:icongen> ${PELMO_DESKTOP_DIR} ${PELMO_APP_ID}
  DEPENDS icongen
  COMMENT "Drawing the game's icons"
  VERBATIM)

configure_file(${CMAKE_SOURCE_DIR}/data/desktop/game.desktop.in ${PELMO_DESKTOP_ENTRY} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/game.metainfo.xml.in ${PELMO_METAINFO} @ONLY)
set(pelmo_manual ${PELMO_DESKTOP_DIR}/${PELMO_INSTALLED_PROGRAM}.6)
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/game.6.in ${pelmo_manual} @ONLY)
# Manual pages are installed compressed, as man reads them and as Debian requires; -n leaves the
# name and time out, so the same page always gives the same bytes.
find_program(PELMO_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${pelmo_manual}.gz
  COMMAND ${PELMO_GZIP} -9 -n -k -f ${pelmo_manual}
  DEPENDS ${pelmo_manual}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(pelmo_desktop_files ALL DEPENDS ${pelmo_icons} ${pelmo_window_icon} ${pelmo_manual}.gz)

# The window carries the entry's class and the icon's pixels.
target_sources(Pelmo PRIVATE ${pelmo_window_icon})
target_compile_definitions(Pelmo PRIVATE PELMO_APP_ID="${PELMO_APP_ID}")
add_dependencies(Pelmo pelmo_desktop_files)

install(FILES ${PELMO_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${PELMO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
foreach(side IN LISTS PELMO_ICON_SIDES)
  install(FILES ${PELMO_DESKTOP_DIR}/hicolor/${side}x${side}/apps/${PELMO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps COMPONENT desktop)
endforeach()
install(FILES ${pelmo_manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT desktop)
