// What the renderer needs from the operating system, with a branch for
// Windows beside the POSIX one.
#pragma once

#include <string>

namespace render {

// The folder of the running program (argv0 when the system cannot say).
std::string program_folder(const char *argv0);

// The name of the module file on this platform.
const char *module_file_name();

// Whether standard error is a terminal, for progress lines.
bool stderr_is_terminal();

// Puts standard output in binary mode, so that the log and audio written
// there keep their bytes: lines end with a plain "\n" everywhere.
void binary_stdout();

// Files that must not outlive the command when it is stopped by SIGINT,
// SIGTERM or SIGHUP (Ctrl+C or Ctrl+Break on Windows): each is removed
// before the program ends as the signal would end it. A signal that comes
// while the files are being put in place waits until they are.
void remove_when_interrupted(const std::string &path);
void keep_when_interrupted(const std::string &path);

// While one lives, an interrupting signal waits: a set of renames is never
// cut half way. When it ends, a signal that came meanwhile ends the program.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld &) = delete;
    InterruptsHeld &operator=(const InterruptsHeld &) = delete;
};

} // namespace render
