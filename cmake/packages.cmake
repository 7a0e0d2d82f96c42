# What `cmake --install` puts where, and the packages made from it with
# `cmake --build <dir> --target package`: on Linux a Debian package for the
# build's CPU, on Windows a zip. packaging/make-packages.sh makes them all.
include(GNUInstallDirs)

set(BRISKOLE_PACKAGE_CONTACT "The BRISKOLE developers <briskole@example.org>"
    CACHE STRING "Maintainer of the Debian packages: a name and a mail address")
# Directories made by the install are 0755 whatever the umask, as a
# package's must be.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME briskole)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The BRISKOLE developers")
set(CPACK_PACKAGE_CONTACT "${BRISKOLE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "last-caller bulletins for a bulletin-board system")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The example board without the bulletins that runs on it wrote into text/.
set(briskole_example_board_rules REGEX "/text/[^/]+$" EXCLUDE)

# The pictures README.md links to, installed beside it.
set(briskole_readme_pictures docs/pictures/lastcall-ans.png docs/pictures/config-form.png docs/pictures/web-page.png)

if(WIN32)
  # The zip unpacks to one directory: the program, README.txt, the manual
  # briskole.txt and LICENSE.txt with CR LF line ends for Notepad, and the
  # examples.
  install(TARGETS briskole RUNTIME DESTINATION .)
  set(briskole_windows_texts ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
  add_custom_command(
    OUTPUT ${briskole_windows_texts}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/README.md -DOUT=${CMAKE_CURRENT_BINARY_DIR}/README.txt
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE -DOUT=${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS README.md LICENSE cmake/crlf.cmake
    COMMENT "README.txt and LICENSE.txt with CR LF")
  # The manual page, as text with CR LF, made with groff when packaging.
  find_program(BRISKOLE_GROFF groff)
  if(BRISKOLE_GROFF)
    add_custom_command(
      OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/briskole.txt
      COMMAND ${CMAKE_COMMAND} -DGROFF=${BRISKOLE_GROFF} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/docs/briskole.1
              -DOUT=${CMAKE_CURRENT_BINARY_DIR}/briskole.lf.txt -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/manual_text.cmake
      COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_BINARY_DIR}/briskole.lf.txt -DOUT=${CMAKE_CURRENT_BINARY_DIR}/briskole.txt
              -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
      DEPENDS docs/briskole.1 cmake/manual_text.cmake cmake/crlf.cmake
      COMMENT "briskole.txt, the manual page as text with CR LF")
    add_custom_target(briskole_manual_text ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/briskole.txt)
  else()
    message(STATUS "groff not found: the zip, which holds the manual as text, can not be made (groff-base)")
  endif()
  add_custom_target(briskole_windows_texts ALL DEPENDS ${briskole_windows_texts})
  install(FILES ${briskole_windows_texts} ${CMAKE_CURRENT_BINARY_DIR}/briskole.txt DESTINATION .)
  install(FILES ${briskole_readme_pictures} DESTINATION docs/pictures)
  install(DIRECTORY examples/board DESTINATION examples ${briskole_example_board_rules})
  install(DIRECTORY examples/art DESTINATION examples OPTIONAL)

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(briskole_windows_cpu win64)
  else()
    set(briskole_windows_cpu win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME briskole-${PROJECT_VERSION}-${briskole_windows_cpu})
else()
  install(TARGETS briskole RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/briskole.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The pictures the README shows, where its links look for them.
  install(FILES ${briskole_readme_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/pictures)
  install(FILES CHANGELOG DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog)
  install(PROGRAMS examples/make-laston DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(DIRECTORY examples/board DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples ${briskole_example_board_rules})
  install(DIRECTORY examples/art DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples OPTIONAL)
  # Every unit in examples/, looked for when installing, with the installed
  # program in ExecStart=. Installed only: the sysop enables a board.
  install(CODE "set(BRISKOLE_UNIT_SOURCES \"${CMAKE_CURRENT_SOURCE_DIR}/examples\")
                set(BRISKOLE_UNIT_WORK \"${CMAKE_CURRENT_BINARY_DIR}/units\")
                set(BRISKOLE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")")
  install(SCRIPT cmake/install_units.cmake)

  # The Debian package. The Debian changelog, the copyright file and the
  # compression of the page and changelog are made in the package's
  # staging directory only (cmake/debian_staging.cmake), so that a
  # `cmake --install` keeps the page and changelog readable as they are.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Statically linked: it needs no other package.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  set(CPACK_PACKAGE_DESCRIPTION
      "BRISKOLE reads the record of the most recent caller from a BBS's\n"
      "LASTON.DAT and writes the bulletins that the board shows to the callers\n"
      "who come next: a RIPscrip scene, an ANSI colour picture and plain CP437\n"
      "text, and optionally lists of the last callers. It runs from the\n"
      "board's logoff event or cron, or as a service that follows every call.\n"
      "A form sets it up for a board. One static program with no dependencies.")
  string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  # Debian's names for the CPUs it is built for.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  # What a package with systemd units does at its removal and upgrade:
  # running watches stopped or restarted, systemd told, enable links purged.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postinst
      ${CMAKE_CURRENT_SOURCE_DIR}/packaging/prerm ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_BRISKOLE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(CPACK_BRISKOLE_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_BRISKOLE_MANDIR ${CMAKE_INSTALL_MANDIR})
  set(CPACK_BRISKOLE_STRIP ${CMAKE_STRIP})
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian_staging.cmake)
endif()

include(CPack)
