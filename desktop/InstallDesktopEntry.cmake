# Run by `cmake --install`: installs the desktop entry with the installed program's absolute path
# in Exec, so the menu starts it from a prefix whose bin/ is not on PATH. Set before it:
# KRV_DESKTOP_SOURCE (the entry with "Exec=krv_tool"), KRV_DESKTOP_BUILT (where the filled-in copy
# is made), KRV_BINDIR and KRV_DATADIR (GNUInstallDirs, relative to the prefix or absolute).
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
file(WRITE "${KRV_DESKTOP_BUILT}" "${entry}")
if(IS_ABSOLUTE "${KRV_DATADIR}")
  set(applications "${KRV_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${KRV_DATADIR}/applications")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${KRV_DESKTOP_BUILT}")
