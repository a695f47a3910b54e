// The Pds the suites play in, patches that a suite writes box by box, and
// the real Pd playing one headless with an external's folder on its path.
#pragma once

#include <cstdlib>
#include <filesystem>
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

// Writes patch as case.pd into dir, made anew, and plays it there in the Pd
// program pd, headless at 44100 Hz, with the folder path on its search path,
// its console in console.txt beside it; the command's status.
inline int play_patch(const std::filesystem::path &dir, const std::string &patch, const std::string &pd,
                      const std::filesystem::path &path)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    spit(dir / "case.pd", patch);
    auto quoted = [](const std::filesystem::path &p) { return "'" + p.string() + "'"; };
    const std::string command = "cd " + quoted(dir) + " && timeout 60 " + quoted(pd) +
                                " -nogui -batch -nosound -noprefs -nrt -stderr -r 44100 -path " + quoted(path) +
                                " case.pd > console.txt 2>&1";
    return std::system(command.c_str());
}

} // namespace lanepick_test
