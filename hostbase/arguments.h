// Lists of numbers that a class takes: its creation arguments before the
// first attribute setting, or the arguments of a message that takes the
// whole list. A class's constructor and list methods read the atoms as
// numbers and take no word; a host that knows what the numbers are says in
// its console what does not fit, and what the box makes of it instead.
#pragma once

#include <string>
#include <vector>

#include "host/atom.h"

namespace hostbase {

// One number of a list.
struct NumberPart {
    const char *name; // what it is: "the input count", or "IN" in a message's list
    const char *zero; // what 0 there does, as a verb phrase: "gives the box 1 input"
};

// The numbers of a list, in order.
struct NumberList {
    const char *message; // the message that takes them; "" for creation arguments
    std::vector<NumberPart> parts;
};

// One report: the words of a host that refuses the atoms, what a host that
// goes on makes of them, such as "; it is read as 0, which gives the box 1
// input" ("" when the words say it), and a hint at what was meant, such as
// " (did you mean "@ramptime 20"?)", or "".
struct ArgumentProblem {
    std::string words;
    std::string outcome;
    std::string hint;
};

// Whether a host integer reads the atom as the number it is: an integer, or
// a float without fraction within the 64-bit range. [thread-safe]
bool is_whole(const quor_atom &a);

// What is wrong with the creation arguments atoms, up to the first setting,
// for a class that takes the numbers of form and counts any fewer as
// absent: a word or a fraction where a whole number is read, and the first
// argument past them, once, for all that are ignored. A word among them that
// names one of attributes gets a hint to write it as a setting. [thread-safe]
std::vector<ArgumentProblem> creation_problems(const NumberList &form, quor_int count, const quor_atom *atoms,
                                               const std::vector<std::string> &attributes);

// What is wrong with the arguments atoms of form's message, which the class
// reads when it has at least as many as form has numbers and ignores
// otherwise: too few, a word among the numbers read, or more; none when
// they fit. [thread-safe]
std::vector<ArgumentProblem> list_problems(const NumberList &form, quor_int count, const quor_atom *atoms);

} // namespace hostbase
