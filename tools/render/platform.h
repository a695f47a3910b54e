// What the renderer needs from the operating system, with a branch for
// Windows beside the POSIX one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace render {

// The module file loaded when none is named: the one beside the program, as
// in the build folder, else the one in the module folder of an installed
// tree, else the one in the folder above it, where the Windows package keeps
// it with the renderer in a folder of its own. The first when none is there,
// so that the error names it.
std::string default_module_file(const char *argv0);

// What to say when the module file cannot be loaded: error is the loader's
// word; defaulted, whether the renderer chose the file itself.
std::string module_problem(const std::string &module, const std::string &error, bool defaulted);

// The program's paths are UTF-8 text. A filesystem path made from one: on
// Windows, whose paths are UTF-16, a plain string would be read in the C
// run-time's code page. (A path's string() gives UTF-8 back everywhere.)
std::filesystem::path to_path(const std::string &text);

// std::fopen for a path in UTF-8. On Windows a file opened to write ("wb")
// can be removed while it is open, as a console event needs.
std::FILE *open_file(const std::string &path, const char *mode);

#ifdef _WIN32
// The device that a file name stands for whatever its folder, case and
// ending (NUL for "nul.wav", COM1 for "Com1.txt"), or "" for a plain name.
std::string device_name(const std::string &path);

// A file created at path to write, as a C run-time descriptor that a console
// event can remove while it is open; -1 with errno set when it fails.
int create_file(const std::string &path);

// The UTF-16 command line as UTF-8 words. A console is switched to UTF-8
// until the program ends, so that the names it prints show as typed.
std::vector<std::string> utf8_arguments(int argc, wchar_t **argv);
#endif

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
// SIGALRM, SIGUSR1, ...), or on Windows any console event that ends it
// (Ctrl+C, Ctrl+Break, the console closing, logoff, shutdown): each is
// removed before the program ends, as the signal would end it or, on
// Windows, with the status of an interrupted program. A signal sent while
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
