// What the renderer needs from the operating system, with a branch for
// Windows beside the POSIX one.
#pragma once

#include <string>

namespace render {

// The folder of the running program (argv0 when the system cannot say).
std::string program_folder(const char *argv0);

// The name of the module file on this platform.
const char *module_file_name();

// The module file loaded when none is named: the one beside the program, else
// the one in the folder above it, where the Windows package keeps it with the
// renderer in a folder of its own. The first when neither is there, so that
// the error names it.
std::string default_module_file(const char *argv0);

// Whether standard error is a terminal, for progress lines.
bool stderr_is_terminal();

// Puts standard output in binary mode, so that the log ends its lines with
// a plain "\n" everywhere.
void binary_stdout();

} // namespace render
