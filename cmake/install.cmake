# What `cmake --install` puts on a sysop's machine, and the Debian package made of it.
# Only the program and its documents: no tests, benchmark, board writer or GoogleTest.
include(GNUInstallDirs)

install(TARGETS quilbex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The man page takes the version from the project, and is kept compressed, as man finds
# it and as Debian ships it.
configure_file(${CMAKE_SOURCE_DIR}/man/quilbex.1.in ${CMAKE_BINARY_DIR}/quilbex.1 @ONLY)
set(QUILBEX_MAN_PAGE ${CMAKE_BINARY_DIR}/quilbex.1.gz)
add_custom_command(OUTPUT ${QUILBEX_MAN_PAGE}
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/quilbex.1 > ${QUILBEX_MAN_PAGE}
  DEPENDS ${CMAKE_BINARY_DIR}/quilbex.1
  VERBATIM)
add_custom_target(quilbex_man_page ALL DEPENDS ${QUILBEX_MAN_PAGE})
install(FILES ${QUILBEX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where a Debian system looks for a package's licence.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/examples/quilbex.service ${CMAKE_SOURCE_DIR}/examples/quilbex.timer
  ${CMAKE_SOURCE_DIR}/examples/crontab
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilbex)
set(CPACK_PACKAGE_VENDOR "the Quilbex developers")
set(CPACK_PACKAGE_CONTACT "the Quilbex developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-users bulletins for a Renegade BBS")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Reads a Renegade BBS's RENEGADE.DAT and USERS.DAT and writes up to five colour
bulletins of ranked top-user lists (uploaders, downloaders, posters, callers,
post/call ratios) as ANSI .ANS files with plain .MSG copies, from a nightly run
or by hand; QUILBEX /C edits its settings in full-screen menus.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quilbex_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends: from the libraries the binary links
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
