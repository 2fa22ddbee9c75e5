# Installs the desktop entry with Exec= naming the installed launcher by its full path, so that
# the desktop finds the game also when the launcher's folder (/usr/games, ~/.local/bin) is not
# on its PATH. Runs at install time, where the prefix is final (cmake --install --prefix, the Debian package build).
# Set by the caller: tollvane_desktop_source, tollvane_bindir, tollvane_datadir,
# tollvane_desktop_staging.

# prefixed(DIR OUT): DIR under the install prefix unless it is absolute.
function(prefixed dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

prefixed("${tollvane_bindir}" bindir)
prefixed("${tollvane_datadir}" datadir)
set(launcher "${bindir}/tollvane")

# The Exec key's own quoting: a path with a reserved character goes in double quotes with \ " `
# and $ escaped; % is always doubled; then the value's own escaping doubles every backslash.
set(command "${launcher}")
if(command MATCHES "[ \t\n\"'\\><~|&;$*?#()`]")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" command "${command}")
  set(command "\"${command}\"")
endif()
string(REPLACE "%" "%%" command "${command}")
string(REPLACE "\\" "\\\\" command "${command}")

file(READ "${tollvane_desktop_source}" entry)
string(REGEX MATCH "\nExec=[^\n]*" exec_line "${entry}")
string(REPLACE "${exec_line}" "\nExec=${command}" entry "${entry}")
get_filename_component(name "${tollvane_desktop_source}" NAME)
file(WRITE "${tollvane_desktop_staging}/${name}" "${entry}")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
     FILES "${tollvane_desktop_staging}/${name}")
