# Run at install time: writes the service unit with the program's path under the prefix being
# installed to (so a package built for /usr names /usr/bin, whatever the build was configured with).
set(ZEDROAD_BINDIR "${CMAKE_INSTALL_PREFIX}/${ZEDROAD_BINDIR_RELATIVE}")
set(unit_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
configure_file("${ZEDROAD_UNIT_TEMPLATE}" "${unit_dir}/zedroad-server.service" @ONLY)
message(STATUS "Installing: ${unit_dir}/zedroad-server.service")
