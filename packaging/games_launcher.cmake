# Runs in CPack once the files are staged: Debian's games policy puts the launcher in /usr/games.
# The link stays valid, as usr/games and usr/bin sit side by side.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
file(MAKE_DIRECTORY ${usr}/games)
file(RENAME ${usr}/bin/tollvane ${usr}/games/tollvane)
file(GLOB left ${usr}/bin/*)
if(NOT left)
  file(REMOVE_RECURSE ${usr}/bin)
endif()
