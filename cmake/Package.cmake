# The Debian package: `cpack -G DEB` in a build tree configured for the /usr prefix lays every
# installed file out under /usr and declares what the game needs. The libraries it links are found
# by dpkg-shlibdeps; those it opens at run time (FluidSynth for the songs, libcurl for the
# storefront's downloads) and the instrument bank are named here, as the game loads them.
set(PELMO_PACKAGE_CONTACT "The Pelmo developers <pelmo@example.org>" CACHE STRING
    "Maintainer of the Debian package (name <address>)")

# The package's own documents: Debian requires a copyright file and a compressed changelog in
# share/doc/<package>, and they are as true of any other install.
set(pelmo_package_docs ${CMAKE_BINARY_DIR}/generated/package)
file(MAKE_DIRECTORY ${pelmo_package_docs})
configure_file(${CMAKE_SOURCE_DIR}/data/package/changelog.in ${pelmo_package_docs}/changelog @ONLY)
add_custom_command(
  OUTPUT ${pelmo_package_docs}/changelog.gz
  COMMAND ${PELMO_GZIP} -9 -n -k -f ${pelmo_package_docs}/changelog
  DEPENDS ${pelmo_package_docs}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(pelmo_package_docs ALL DEPENDS ${pelmo_package_docs}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright ${pelmo_package_docs}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelmo COMPONENT desktop)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmo)
set(CPACK_PACKAGE_VENDOR "The Pelmo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PELMO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "action puzzle on a 9 x 9 board")
# The long description; CPack puts the summary above it as the control file's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Click a square and your glorper walks there, eating the food on its way;
longer walks through more food make bigger bites. Fill the score meter,
then take the gold star before the clock runs out, while the Chomper
chases the glorper and bites its points. A tutorial, configured levels,
a random mode, bonuses, high scores, and a catalogue of more games.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded with dlopen, so invisible to dpkg-shlibdeps: the music, the storefront's web access and the
# signature checks of updates are the game's own features, so their libraries are required; the
# instrument bank, a large file the songs alone use, is recommended (without it the game plays on
# without music).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfluidsynth3, libcurl4, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
