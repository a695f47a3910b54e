// What the renderer needs from the operating system, with a branch for
// Windows beside the POSIX one.
#pragma once

#include <string>

namespace render {

// The module file loaded when none is given: the one beside the program, as
// in the build folder and the Windows package, else the one in the module
// folder of an installed tree. The first when neither exists.
std::string default_module_file(const char *argv0);

// Whether standard error is a terminal, for progress lines.
bool stderr_is_terminal();

// Puts standard output in binary mode, so that the log ends its lines with
// a plain "\n" everywhere.
void binary_stdout();

} // namespace render
