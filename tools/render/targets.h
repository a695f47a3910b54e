// Where a command writes, and whether it may: the default names, and the
// checks that keep a command from losing a file it did not mean to replace.
#pragma once

#include <string>
#include <vector>

#include "tools/render/options.h"

namespace render {

struct Targets {
    std::string out;             // the output's path, or "-" for standard output
    std::string kind;            // ".wav", ".txt" or ".f64"
    std::string plot;            // empty for no plot
    bool default_output = false; // named by the renderer, not by -o
    bool to_standard_output() const { return out == "-"; }
};

// The outputs the command line asks for, with the default names filled in,
// checked as far as they can be before the score is read. Returns the
// problem, or "" when there is none.
std::string choose_targets(const CommandLine &line, Targets *targets);

// Checks the outputs against the files the score reads and the rule that a
// default output replaces only a file lanepick-render wrote (unless force).
std::string check_targets(const Targets &targets, const std::vector<std::string> &read, bool force);

// Whether two paths name the same file, however they are written and
// whatever links lead there.
bool same_file(const std::string &a, const std::string &b);

} // namespace render
