// Hints for a word the renderer does not know: the known word it was most
// likely meant to be, and the words it knows.
#pragma once

#include <string>
#include <vector>

namespace render {

// The name among names nearest to word, counting a swap of two neighbouring
// letters as one edit, when it is near enough to be a slip: at most one edit
// for words of up to four letters, two for longer ones. Empty when none is.
std::string nearest_name(const std::string &word, const std::vector<std::string> &names);

// " (did you mean "NAME"?)" for the nearest name, or "" when none is near.
std::string did_you_mean(const std::string &word, const std::vector<std::string> &names);

// The words as a message lists the choices: "a, b or c".
std::string one_of(const std::vector<std::string> &words);

} // namespace render
