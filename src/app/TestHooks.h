// Answers for tests that run the built program. Built only into krv_tool_test, the variant of the
// program that the program tests start (it fills app/ProgramHooks.h); krv_tool, the program that
// is installed, has none of it. With KRV_TOOL_TEST_SCRIPT=<file> set,
// - each message box is printed to stderr as one line "[message] <icon>|<caption>|<text>" (line
//   breaks written as "\n") instead of being shown; a box with only OK needs no answer, a Yes/No
//   or OK/Cancel box takes the next script line "Yes", "No", "OK" or "Cancel" (none left: No/OK);
//   a box of any kind whose next script line is "show" is shown for real and waits for its
//   answer (or for the program's end), and "[event] message box open" is printed once it is up;
// - each modal dialog takes the next line "dialog <id>=<text> ... click=<id>": the text is typed
//   into edit <id> key by key (so its length limit and digit filter apply), then control <id> is
//   clicked; none left: the dialog is cancelled. Only "[dialog] <title>" is printed;
// - a few moments are printed as "[event] <what>" (start-up done, drive watch started, start-up
//   tick done: app/ProgramHooks.h);
// - a file or address to open is printed as "[open] <target>" and a mail as "[mail] <xdg-email
//   arguments>", and neither is handed to another program, unless the script has a line
//   "desktop": then both go on to the desktop's programs as well, as without the script.
// The script stands in for the keyboard only: a typed PIN still goes through the login check,
// and no typed text is ever printed. Without the variable nothing here has any effect.
#pragma once

// Reads the script named by KRV_TOOL_TEST_SCRIPT and installs its notifier and modal runner.
// False when the variable is not set (or the file cannot be read: then every box gets its default).
bool InstallTestScriptFromEnvironment();
// Prints "[event] <what>" while a script is installed.
void TestEvent(const char* what);
