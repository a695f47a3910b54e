// Patches that a Pd suite writes box by box, and the real Pd playing one
// headless with an external's folder on its path.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/files.h"

namespace lanepick_test {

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

    std::string text() const
    {
        std::string text = "#N canvas 0 0 800 600 12;\n";
        for (const std::string &l : lines_) text += l + "\n";
        for (const std::string &l : cords_) text += l + "\n";
        return text;
    }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> cords_;
};

// Writes patch as case.pd into dir, made anew, and plays it there in the Pd
// program pd, headless, with the folder path on its search path, its console
// in console.txt beside it; the command's status.
inline int play_patch(const std::filesystem::path &dir, const std::string &patch, const std::string &pd,
                      const std::filesystem::path &path)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    spit(dir / "case.pd", patch);
    auto quoted = [](const std::filesystem::path &p) { return "'" + p.string() + "'"; };
    const std::string command = "cd " + quoted(dir) + " && timeout 60 " + quoted(pd) +
                                " -nogui -batch -nosound -noprefs -nrt -stderr -path " + quoted(path) +
                                " case.pd > console.txt 2>&1";
    return std::system(command.c_str());
}

} // namespace lanepick_test
