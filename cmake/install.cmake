# What `cmake --install` puts on a sysop's machine, and the Debian package made of it.
# Only the program and its documents: no tests, benchmark, board writer or GoogleTest.
#
#   QUILBEX_MAINTAINER  the package's Maintainer, "Name <address>"; by default from
#                       DEBFULLNAME and DEBEMAIL when both are set, as Debian's tools do
include(GNUInstallDirs)

if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(QUILBEX_DEFAULT_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(QUILBEX_DEFAULT_MAINTAINER "Quilbex Developers <quilbex@example.org>")
endif()
set(QUILBEX_MAINTAINER "${QUILBEX_DEFAULT_MAINTAINER}" CACHE STRING
  "Maintainer of the Debian package: Name <address>")
# The first package of a version; the program's --version is the version alone.
set(QUILBEX_PACKAGE_RELEASE 1)
set(QUILBEX_PACKAGE_VERSION "${PROJECT_VERSION}-${QUILBEX_PACKAGE_RELEASE}")

# Before anything is put in place: the directories this install is about to make, noted in
# the build for `make uninstall` to take away again once they are empty. (Its own trial
# install, in a scratch directory, notes nothing.)
install(CODE "
  if(NOT DEFINED ENV{QUILBEX_STAGING})
    foreach(quilbex_dir \"${CMAKE_INSTALL_BINDIR}\" \"${CMAKE_INSTALL_MANDIR}/man1\"
                        \"${CMAKE_INSTALL_DOCDIR}/examples\")
      if(NOT IS_ABSOLUTE \"\${quilbex_dir}\")
        set(quilbex_dir \"\${CMAKE_INSTALL_PREFIX}/\${quilbex_dir}\")
      endif()
      set(quilbex_made \"\")
      while(NOT quilbex_dir STREQUAL \"/\" AND NOT quilbex_dir STREQUAL \"\"
            AND NOT EXISTS \"\$ENV{DESTDIR}\${quilbex_dir}\")
        list(APPEND quilbex_made \"\$ENV{DESTDIR}\${quilbex_dir}\")
        get_filename_component(quilbex_dir \"\${quilbex_dir}\" DIRECTORY)
      endwhile()
      foreach(quilbex_one IN LISTS quilbex_made)
        file(APPEND \"${CMAKE_BINARY_DIR}/install-made-directories\" \"\${quilbex_one}\\n\")
      endforeach()
    endforeach()
  endif()
")
install(TARGETS quilbex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The C library's start files bring their compiler's ident along: a note nobody reads.
if(CMAKE_OBJCOPY AND NOT WIN32)
  add_custom_command(TARGET quilbex POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:quilbex>
    VERBATIM)
endif()

# Compressed as man finds them and as Debian ships documents: gzip -n keeps no date, so
# the same sources give the same bytes.
function(quilbex_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${input} > ${output}
    DEPENDS ${input}
    VERBATIM)
endfunction()

# The man page takes the version from the project, and names the program and the examples
# where the install puts them: here as the configured prefix would (the page the tests and
# `man -l` read in the build), and again at install time for the prefix given then.
set(QUILBEX_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}/quilbex")
set(QUILBEX_EXAMPLES "${CMAKE_INSTALL_FULL_DOCDIR}/examples/")
configure_file(${CMAKE_SOURCE_DIR}/man/quilbex.1.in ${CMAKE_BINARY_DIR}/quilbex.1 @ONLY)
quilbex_gzip(${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/doc/README.md.gz)

# The licence in Debian's machine-readable copyright format, from LICENSE: its
# "Copyright (c)" line, then the text, each line indented and blank lines as " .".
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE QUILBEX_LICENSE_LINES)
set(QUILBEX_COPYRIGHT "")
set(QUILBEX_LICENSE_TEXT "")
set(quilbex_in_text FALSE)
foreach(line IN LISTS QUILBEX_LICENSE_LINES)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(QUILBEX_COPYRIGHT "${CMAKE_MATCH_1}")
    set(quilbex_in_text TRUE)
  elseif(quilbex_in_text)
    if(line STREQUAL "")
      string(APPEND QUILBEX_LICENSE_TEXT " .\n")
    else()
      string(APPEND QUILBEX_LICENSE_TEXT " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" QUILBEX_LICENSE_TEXT "${QUILBEX_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" QUILBEX_LICENSE_TEXT "${QUILBEX_LICENSE_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)

# The changelog names the version; its date is the sources' (SOURCE_DATE_EPOCH, as
# reproducible builds set it) or the configure run's.
string(TIMESTAMP QUILBEX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
quilbex_gzip(${CMAKE_BINARY_DIR}/doc/changelog.Debian ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)

add_custom_target(quilbex_documents ALL DEPENDS
  ${CMAKE_BINARY_DIR}/doc/README.md.gz ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/README.md.gz ${CMAKE_BINARY_DIR}/doc/copyright
  ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The nightly-run examples name the program where this install puts it, so the unit and
# the cron line run as they stand: the prefix is known only now (make install PREFIX=...,
# the package's /usr), so they are made at install time.
install(FILES ${CMAKE_SOURCE_DIR}/examples/quilbex.timer DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(CODE "
  if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
    set(QUILBEX_PROGRAM \"${CMAKE_INSTALL_BINDIR}/quilbex\")
  else()
    set(QUILBEX_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quilbex\")
  endif()
  # One place per destination: installs to several at once do not share their files.
  string(MD5 quilbex_destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(quilbex_examples \"${CMAKE_BINARY_DIR}/examples-installed/\${quilbex_destination}\")
  foreach(example quilbex.service crontab)
    configure_file(\"${CMAKE_SOURCE_DIR}/examples/\${example}.in\" \"\${quilbex_examples}/\${example}\" @ONLY)
  endforeach()
  if(IS_ABSOLUTE \"${CMAKE_INSTALL_DOCDIR}\")
    set(quilbex_doc \"${CMAKE_INSTALL_DOCDIR}\")
  else()
    set(quilbex_doc \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  endif()
  file(INSTALL DESTINATION \"\${quilbex_doc}/examples\" TYPE FILE
    FILES \"\${quilbex_examples}/quilbex.service\" \"\${quilbex_examples}/crontab\")
  set(QUILBEX_EXAMPLES \"\${quilbex_doc}/examples/\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/man/quilbex.1.in\" \"\${quilbex_examples}/quilbex.1\" @ONLY)
  execute_process(COMMAND gzip -9 -n -c \"\${quilbex_examples}/quilbex.1\"
    OUTPUT_FILE \"\${quilbex_examples}/quilbex.1.gz\" RESULT_VARIABLE quilbex_gzipped)
  if(NOT quilbex_gzipped EQUAL 0)
    message(FATAL_ERROR \"gzip of the man page failed\")
  endif()
  if(IS_ABSOLUTE \"${CMAKE_INSTALL_MANDIR}\")
    set(quilbex_man \"${CMAKE_INSTALL_MANDIR}\")
  else()
    set(quilbex_man \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}\")
  endif()
  file(INSTALL DESTINATION \"\${quilbex_man}/man1\" TYPE FILE
    FILES \"\${quilbex_examples}/quilbex.1.gz\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilbex)
set(CPACK_PACKAGE_VENDOR "the Quilbex developers")
set(CPACK_PACKAGE_CONTACT "${QUILBEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILBEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILBEX_PACKAGE_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-users bulletins for a Renegade BBS")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Reads a Renegade BBS's RENEGADE.DAT and USERS.DAT and writes up to five colour
bulletins of ranked top-user lists (uploaders, downloaders, posters, callers,
post/call ratios) as ANSI .ANS files with plain .MSG copies, from a nightly run
or by hand; quilbex /C edits its settings in full-screen menus, and
quilbex --check says beforehand whether a nightly run will work.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quilbex_<version>-<release>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends: from the libraries the binary links
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
