# Run by cpack in the Debian package's staging directory, after the install
# and before the package is made: what only the package holds.
#  - The manual page and the upstream changelog compressed, as Debian keeps
#    them.
#  - changelog.Debian.gz, the package's own changelog: one entry for the
#    release, dated as the release in CHANGELOG.
#  - copyright, the licence in Debian's machine-readable format.
#  - The lintian overrides, each with its reason.
#  - The program without the compiler's notes, as Debian strips them.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${root}/${CPACK_BRISKOLE_DOCDIR}")
set(source "${CPACK_BRISKOLE_SOURCE_DIR}")
set(version "${CPACK_PACKAGE_VERSION}")
set(release "${CPACK_DEBIAN_PACKAGE_RELEASE}")

if(NOT IS_DIRECTORY "${docdir}")
  message(FATAL_ERROR "No ${docdir} in the staging directory")
endif()

# The newest release in CHANGELOG must be this one.
file(STRINGS "${source}/CHANGELOG" heading LIMIT_COUNT 1 REGEX "^briskole ")
if(NOT heading MATCHES "^briskole ([^ ]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
  message(FATAL_ERROR "CHANGELOG does not start with \"briskole <version> (<yyyy-mm-dd>)\": ${heading}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "CHANGELOG's newest release is ${CMAKE_MATCH_1}, the project's version ${version}")
endif()
execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 00:00:00"
                OUTPUT_VARIABLE released OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

file(WRITE "${docdir}/changelog.Debian"
  "briskole (${version}-${release}) unstable; urgency=medium\n\n"
  "  * Package of the release ${version}; its changes are in changelog.gz.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${released}\n")

# The licence's own text below its copyright line, as a License paragraph:
# every line indented by one blank, an empty line written as " .".
file(STRINGS "${source}/LICENSE" licence_lines)
set(holder "")
set(body "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(holder AND line STREQUAL "")
    string(APPEND body " .\n")
  elseif(holder)
    string(APPEND body " ${line}\n")
  endif()
endforeach()
if(NOT holder)
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line")
endif()
string(REGEX REPLACE "^ \\.\n" "" body "${body}")
file(WRITE "${docdir}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: briskole\n"
  "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n\n"
  "License: Expat\n"
  "${body}")

# Not file(INSTALL): cpack's DESTDIR would be put in front once more.
file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${source}/packaging/lintian-overrides" "${root}/share/lintian/overrides/briskole")
file(CHMOD "${root}/share/lintian/overrides/briskole" "${docdir}/copyright"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${root}/share/lintian" "${root}/share/lintian/overrides"
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# -n: no name or time inside, so the same files give the same bytes.
foreach(file "${root}/${CPACK_BRISKOLE_MANDIR}/man1/briskole.1" "${docdir}/changelog" "${docdir}/changelog.Debian")
  execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

execute_process(COMMAND "${CPACK_BRISKOLE_STRIP}" --remove-section=.comment --remove-section=.note
                        "${root}/bin/briskole" COMMAND_ERROR_IS_FATAL ANY)
