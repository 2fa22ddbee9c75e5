# Runs in CPack once the files are staged: Debian's games policy puts the launcher in /usr/games.
# The link stays valid, as usr/games and usr/bin sit side by side.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
file(MAKE_DIRECTORY ${usr}/games)
file(RENAME ${usr}/bin/tollvane ${usr}/games/tollvane)
file(GLOB left ${usr}/bin/*)
if(NOT left)
  file(REMOVE_RECURSE ${usr}/bin)
endif()

# The desktop entry runs the launcher by its full path.
set(entry_file ${usr}/share/applications/io.github.quillmark.Tollvane.desktop)
file(READ ${entry_file} entry)
string(REPLACE "\nExec=/usr/bin/tollvane\n" "\nExec=/usr/games/tollvane\n" moved "${entry}")
if(moved STREQUAL entry)
  message(FATAL_ERROR "${entry_file} does not run /usr/bin/tollvane")
endif()
file(WRITE ${entry_file} "${moved}")
