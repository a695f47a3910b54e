// The Pds the suites play in, patches that a suite writes box by box, and
// the real Pd playing them headless, and what its console says.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/files.h"

namespace lanepick_test {

// A Pd the suites play in: the machine's Pd 0.53, and Pd 0.55 in its float
// and its double-precision build (pd64).
struct PdProgram {
    const char *name;    // prefixes the folders and test names of its runs, "" for Pd 0.53
    const char *program; // "" when the build has not got it
    const char *suffix;  // of the external it loads
    bool doubles;        // its samples are 64-bit floats
    bool multichannel;   // it has multichannel signals (0.54 and later)
};

inline const PdProgram pd053{"", LANEPICK_PD_PROGRAM, ".pd_linux", false, false};

// The Pds the build has, Pd 0.53 first.
inline std::vector<PdProgram> pd_programs()
{
    std::vector<PdProgram> pds;
    for (const PdProgram &pd : {pd053, PdProgram{"Pd055", LANEPICK_PD055_PROGRAM, ".pd_linux", false, true},
                                PdProgram{"Pd64", LANEPICK_PD64_PROGRAM, LANEPICK_PD64_SUFFIX, true, true}})
        if (*pd.program != '\0') pds.push_back(pd);
    return pds;
}

// The name of a run in pd of what name names: "Pd055_" and name for Pd 0.55.
inline std::string prefixed(const PdProgram &pd, const std::string &name)
{
    return *pd.name == '\0' ? name : std::string(pd.name) + "_" + name;
}

// The Pd as the platform legs read it from a run's pd.txt: "Pd053" for 0.53.
inline std::string pd_kind(const PdProgram &pd)
{
    return *pd.name == '\0' ? "Pd053" : pd.name;
}

// One canvas in Pd's file format, its boxes one below the other.
class PatchText {
public:
    // A box of kind ("obj", "msg") with text; its number, which cords name.
    std::string add(const std::string &kind, const std::string &text)
    {
        lines_.push_back("#X " + kind + " 10 " + std::to_string(10 + 30 * lines_.size()) + " " + text + ";");
        return std::to_string(lines_.size() - 1);
    }

    void connect(const std::string &from, int outlet, const std::string &to, int inlet)
    {
        cords_.push_back("#X connect " + from + " " + std::to_string(outlet) + " " + to + " " + std::to_string(inlet) +
                         ";");
    }

    // frames samples after a bang from the first outlet of from, the
    // message writes goes to the soundfiler files, and then Pd quits.
    void write_and_quit(const std::string &from, int64_t frames, const std::string &writes, const std::string &files)
    {
        const std::string end = add("obj", "delay " + std::to_string(frames) + " 1 samp");
        const std::string finish = add("obj", "t b b");
        const std::string write = add("msg", writes);
        const std::string quit = add("msg", "\\; pd quit");
        connect(from, 0, end, 0);
        connect(end, 0, finish, 0);
        connect(finish, 1, write, 0);
        connect(write, 0, files, 0);
        connect(finish, 0, quit, 0);
    }

    std::string text() const { return "#N canvas 0 0 800 600 12;\n" + boxes(); }

    // The same boxes in a subpatch of that name, alone in its patch: a
    // message to "pd-" and the name edits it.
    std::string text_in(const std::string &subpatch) const
    {
        return "#N canvas 0 0 800 600 12;\n#N canvas 0 0 800 600 " + subpatch + " 0;\n" + boxes() +
               "#X restore 10 10 pd " + subpatch + ";\n";
    }

private:
    std::string boxes() const
    {
        std::string text;
        for (const std::string &l : lines_) text += l + "\n";
        for (const std::string &l : cords_) text += l + "\n";
        return text;
    }

    std::vector<std::string> lines_;
    std::vector<std::string> cords_;
};

// A path in single quotes, for the shell.
inline std::string shell_quoted(const std::filesystem::path &path)
{
    return "'" + path.string() + "'";
}

// Runs the Pd program in dir, headless at 44100 Hz, with arguments (search
// paths, patches) after its own options, for at most seconds, with the
// variables that environment sets ("NAME=VALUE " each, or ""); its console
// goes to console.txt there. The command's status.
inline int run_headless(const std::filesystem::path &dir, const std::string &program, const std::string &arguments,
                        int seconds, const std::string &environment = "")
{
    const std::string command = "cd " + shell_quoted(dir) + " && " + environment + "timeout " +
                                std::to_string(seconds) + " " + shell_quoted(program) +
                                " -nogui -batch -nosound -noprefs -nrt -stderr -r 44100 " + arguments +
                                " > console.txt 2>&1";
    return std::system(command.c_str());
}

// Writes patch as case.pd into dir, made anew, and plays it there in the Pd
// program pd, with the folder path on its search path; the command's status.
inline int play_patch(const std::filesystem::path &dir, const std::string &patch, const std::string &pd,
                      const std::filesystem::path &path)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    spit(dir / "case.pd", patch);
    return run_headless(dir, pd, "-path " + shell_quoted(path) + " case.pd", 60);
}

// The lines of the console that Pd wrote into dir.
inline std::vector<std::string> console_lines(const std::filesystem::path &dir)
{
    std::vector<std::string> lines;
    std::istringstream in(slurp(dir / "console.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Whether text, a console line or a whole console, says that the patch did
// not run as written: "error" in any case, or "couldn't create".
inline bool says_failure(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text.find("error") != std::string::npos || text.find("couldn't create") != std::string::npos;
}

} // namespace lanepick_test
