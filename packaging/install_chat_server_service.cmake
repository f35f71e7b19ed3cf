# Runs at install time, after the variables set just before it in cmake_install.cmake. Writes the
# chat server's systemd unit for the prefix being installed to and installs it with its options
# file. The options live in /etc/default under /usr (where a distribution installs) and in
# <prefix>/etc/default anywhere else, which is where the unit then looks for them.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(sysconfdir "/etc")
else()
  set(sysconfdir "${CMAKE_INSTALL_PREFIX}/etc")
endif()
set(TUNNIX_BINDIR "${CMAKE_INSTALL_PREFIX}/bin")
set(TUNNIX_DEFAULTS_FILE "${sysconfdir}/default/tunnix-chat-server")

configure_file("${TUNNIX_UNIT_TEMPLATE}" "${TUNNIX_UNIT_STAGING}/tunnix-chat-server.service" @ONLY)
# systemd searches <prefix>/lib/systemd/system for /usr and /usr/local alike.
file(INSTALL "${TUNNIX_UNIT_STAGING}/tunnix-chat-server.service"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
file(INSTALL "${TUNNIX_DEFAULTS_SOURCE}" DESTINATION "${sysconfdir}/default"
  RENAME tunnix-chat-server)
