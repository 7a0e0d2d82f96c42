# Installs every examples/briskole*.service into lib/systemd/system under
# the prefix, the program in ExecStartPre= and ExecStart= at its installed
# path. Run by `cmake --install` and by cpack, with BRISKOLE_UNIT_SOURCES (the
# examples' directory), BRISKOLE_UNIT_WORK (a directory of the build) and
# BRISKOLE_BINDIR (the program's directory under the prefix) set.
file(GLOB units "${BRISKOLE_UNIT_SOURCES}/briskole*.service")
if(NOT units)
  message(FATAL_ERROR "No systemd unit in ${BRISKOLE_UNIT_SOURCES}")
endif()
file(REMOVE_RECURSE "${BRISKOLE_UNIT_WORK}")
foreach(unit IN LISTS units)
  get_filename_component(name "${unit}" NAME)
  file(READ "${unit}" text)
  string(REPLACE "/usr/local/bin/briskole" "${CMAKE_INSTALL_PREFIX}/${BRISKOLE_BINDIR}/briskole" text "${text}")
  file(WRITE "${BRISKOLE_UNIT_WORK}/${name}" "${text}")
endforeach()
file(GLOB configured "${BRISKOLE_UNIT_WORK}/*.service")
file(INSTALL ${configured} DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
