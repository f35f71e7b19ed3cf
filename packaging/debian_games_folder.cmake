# Runs inside CPack, on the files staged for the Debian package, before the package is made.
# Debian keeps games in /usr/games (policy 11.11), so the package moves the game there from
# usr/bin, where cmake --install puts it on every system. The game finds its files at
# ../share/tunnix from either folder, and /usr/games is on every user's PATH in Debian.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${staged}/bin/tunnix")
  message(FATAL_ERROR "the staged package has no ${staged}/bin/tunnix to move to games/")
endif()
file(MAKE_DIRECTORY "${staged}/games")
file(RENAME "${staged}/bin/tunnix" "${staged}/games/tunnix")
