// What the renderer needs from the operating system, with a branch for
// Windows beside the POSIX one.
#pragma once

#include <string>

namespace render {

// The module file loaded when none is named: the one beside the program, as
// in the build folder, else the one in the module folder of an installed
// tree, else the one in the folder above it, where the Windows package keeps
// it with the renderer in a folder of its own. The first when none is there,
// so that the error names it.
std::string default_module_file(const char *argv0);

// Whether standard error is a terminal, for progress lines.
bool stderr_is_terminal();

// Puts standard output in binary mode, so that the log ends its lines with
// a plain "\n" everywhere.
void binary_stdout();

} // namespace render
