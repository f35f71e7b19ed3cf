# The Debian package, made by CPack from the install rules above: scripts/package.sh runs it.
# Its dependencies come from dpkg-shlibdeps (CPack's shlibdeps), so they follow the Qt
# libraries the programs really link; the Qt platform and multimedia plugins the game loads at
# run time live in those same library packages (libqt6gui6, libqt6multimedia6).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tunnix)
set(CPACK_PACKAGE_VENDOR "Tunnix developers")
set(CPACK_PACKAGE_CONTACT "${TUNNIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "digging arcade game with a chat beside it")
# CPack puts the summary above this text as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A mole digs down through a field of coloured blocks, six columns wide and a
hundred rows deep, against a sixty-second clock. Blocks take several hits,
and every touching block of the same kind breaks with the one destroyed; item
boxes add time or digging power.
.
A chat panel beside the game talks to a chat server over a WebSocket. The
server, tunnix-chat-server, is included, with a systemd unit that is
installed but not enabled.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TUNNIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TUNNIX_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/debian_games_folder.cmake)

# The service's options file is the administrator's to edit: dpkg keeps their changes.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/conffiles "/etc/default/tunnix-chat-server\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/conffiles)

include(CPack)
