// What the renderer needs from the operating system, with a branch for
// Windows beside the POSIX one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// The module file loaded when none is named: the one beside the program, as
// in the build folder, else the one in the module folder of an installed
// tree, else the one in the folder above it, where the Windows package keeps
// it with the renderer in a folder of its own. The first when none is there,
// so that the error names it.
std::string default_module_file(const char *argv0);

// Whether standard error is a terminal, for progress lines.
bool stderr_is_terminal();

// Whether standard output is the file at path, through whatever links: a
// command's outputs must not replace what it writes there.
bool standard_output_is(const std::string &path);

// Puts standard output in binary mode, so that the log and audio written
// there keep their bytes: lines end with a plain "\n" everywhere.
void binary_stdout();

// Files that must not outlive the command when a signal ends it (any whose
// default action ends a program: SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT,
// SIGALRM, SIGUSR1, ...; Ctrl+C or Ctrl+Break on Windows): each is removed
// before the program ends as the signal would end it. A signal sent while
// the files are being put in place waits until they are; a fault of the
// program itself does not.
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

// While one lives, no other lanepick-render puts files in place in any of
// the folders named, so that two commands writing the same outputs leave
// the complete set of one of them. It waits for a command that holds one.
// Where a file system cannot lock, the folder goes unlocked.
class FolderLocks {
public:
    explicit FolderLocks(const std::vector<std::string> &folders);
    ~FolderLocks();
    FolderLocks(const FolderLocks &) = delete;
    FolderLocks &operator=(const FolderLocks &) = delete;

private:
    std::vector<intptr_t> held_; // file descriptors, or on Windows mutex handles
};

} // namespace render
