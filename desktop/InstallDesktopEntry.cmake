# Run by `cmake --install`: installs the desktop entry with the installed program's absolute path
# in Exec, so the menu starts it from a prefix whose bin/ is not on PATH. Set before it:
# KRV_DESKTOP_SOURCE (the entry with "Exec=krv_tool"), KRV_BINDIR and KRV_DATADIR (GNUInstallDirs,
# relative to the prefix or absolute). The filled-in entry is written straight to its place (under
# DESTDIR, and into the install manifest as file(INSTALL) does), never into the build folder: two
# installs of one build into different prefixes at once would take each other's entry.
if(IS_ABSOLUTE "${KRV_BINDIR}")
  set(program "${KRV_BINDIR}/krv_tool")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${KRV_BINDIR}/krv_tool")
endif()
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a line break: ${program}")
endif()

# The Exec value by the desktop entry rules: "%" doubled (field codes); a path with a reserved
# character quoted whole, with " ` $ \ escaped inside the quotes, and then every backslash escaped
# once more as the string rule of the value asks.
set(exec "${program}")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[ \t\"'\\\\<>~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()

file(READ "${KRV_DESKTOP_SOURCE}" entry)
string(FIND "${entry}" "\nExec=krv_tool\n" at)
if(at LESS 0)
  message(FATAL_ERROR "${KRV_DESKTOP_SOURCE} has no line \"Exec=krv_tool\"")
endif()
string(REPLACE "\nExec=krv_tool\n" "\nExec=${exec}\n" entry "${entry}")
if(IS_ABSOLUTE "${KRV_DATADIR}")
  set(applications "${KRV_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${KRV_DATADIR}/applications")
endif()
set(installed "$ENV{DESTDIR}${applications}/krv_tool.desktop")
message(STATUS "Installing: ${installed}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${applications}")
file(WRITE "${installed}" "${entry}")
file(CHMOD "${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
