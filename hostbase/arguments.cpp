// Lists of numbers: what does not fit, and what the box reads instead.
#include "hostbase/arguments.h"

#include <algorithm>
#include <cmath>

#include "hostbase/atoms.h"
#include "hostbase/attributes.h"

namespace hostbase {

namespace {

// Counts 0 to 9 come back as words and larger ones as digits, so 3 gives "three" and 10 gives
// "10". The bound comes from the array itself, so the list can grow without another change.
std::string count_word(size_t n)
{
    const char *words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    return n < std::size(words) ? words[n] : std::to_string(n);
}

// Looser than is_whole: a fraction such as 2.5 passes, so list_problems reports only atoms that
// are no number at all.
bool is_number(const quor_atom &a)
{
    return a.type == QUOR_ATOM_INT || a.type == QUOR_ATOM_FLOAT;
}

// The type is tested first because w.s is a symbol only in a symbol atom. The comparison is by
// text and without "@", so attributes must hold bare names.
bool names_attribute(const quor_atom &a, const std::vector<std::string> &attributes)
{
    return a.type == QUOR_ATOM_SYMBOL &&
           std::find(attributes.begin(), attributes.end(), a.w.s->name) != attributes.end();
}

// The atoms from first to end as settings: "@" before each attribute name.
std::string as_settings(const quor_atom *first, const quor_atom *end, const std::vector<std::string> &attributes)
{
    std::string text;
    for (const quor_atom *a = first; a != end; ++a) {
        if (!text.empty()) text += ' ';
        // Atoms are converted one at a time so that the mark can go before each name: with
        // ramptime and stepmode as attributes, "ramptime 20 stepmode 1" becomes "@ramptime 20
        // @stepmode 1".
        if (names_attribute(*a, attributes)) text += '@';
        text += atoms_text({*a});
    }
    return text;
}

// "the input count and the input selected at first"
std::string listed(const NumberList &form)
{
    std::string text;
    for (size_t i = 0; i < form.parts.size(); ++i) {
        // The last part is joined with " and " and the earlier ones with commas, so three parts
        // read "a, b and c" and a single part stands alone.
        if (i > 0) text += i + 1 == form.parts.size() ? " and " : ", ";
        text += form.parts[i].name;
    }
    return text;
}

// Uses atom_getlong, the boundary's own conversion, to tell what the atom turns into: 2.7 is "read
// as 2", while 0.5 and any word are "read as 0". Only a result of 0 adds the part's zero phrase.
std::string read_as(const quor_atom &a, const NumberPart &part)
{
    const quor_int value = atom_getlong(&a);
    return "read as " + std::to_string(value) + (value == 0 ? std::string(", which ") + part.zero : "");
}

} // namespace

// NaN fails the comparison with its own truncation. Infinity passes that one, so the range test
// has to refuse it. The upper bound is exclusive because 2^63 is a double but one more than the
// largest 64-bit integer.
bool is_whole(const quor_atom &a)
{
    if (a.type == QUOR_ATOM_INT) return true;
    return a.type == QUOR_ATOM_FLOAT && a.w.f == std::trunc(a.w.f) && a.w.f >= -9223372036854775808.0 &&
           a.w.f < 9223372036854775808.0;
}

// Walks the atoms before the first setting. Each one in a number's place is checked on its own,
// and the first one beyond those places ends the walk. Fewer atoms than form has parts give no
// report.
std::vector<ArgumentProblem> creation_problems(const NumberList &form, quor_int count, const quor_atom *atoms,
                                               const std::vector<std::string> &attributes)
{
    std::vector<ArgumentProblem> problems;
    // The offset is 0 for a negative count, so end never lies before atoms.
    const quor_int plain = attr_args_offset(count, atoms);
    const quor_atom *end = atoms + plain;
    // A word that names an attribute is most likely a setting without its "@".
    const quor_atom *slip =
        std::find_if(atoms, end, [&](const quor_atom &a) { return names_attribute(a, attributes); });
    const auto numbers = static_cast<quor_int>(form.parts.size());
    for (quor_int i = 0; i < plain; ++i) {
        const quor_atom &a = atoms[i];
        const bool extra = i >= numbers;
        // The hint belongs to the atom that is the slip, or to the first extra one when the slip
        // comes later. With two numbers and ramptime an attribute, "4 1 7 ramptime 20" is reported
        // at 7 with the hint "7 @ramptime 20". In "4 ramptime 20" the hint goes with ramptime, and
        // the extra 20 gets none because the slip lies before it.
        const std::string hint = slip == &a || (extra && slip > &a && slip != end)
                                     ? " (did you mean \"" + as_settings(&a, end, attributes) + "\"?)"
                                     : "";
        const std::string word = atoms_text({a});
        if (extra) {
            // The whole rest is quoted in this one report, so the loop must stop here; going on
            // would report each ignored atom again.
            const std::string ignored = atoms_text(std::vector<quor_atom>(&a, end));
            problems.push_back({"extra creation argument \"" + word + "\" (a box takes " + listed(form) + ")",
                                "; \"" + ignored + "\" is ignored", hint});
            break;
        }
        if (is_whole(a)) continue;
        const NumberPart &part = form.parts[static_cast<size_t>(i)];
        problems.push_back({"expected " + std::string(part.name) + " (a whole number) as creation argument " +
                                std::to_string(i + 1) + ", found \"" + word + "\"",
                            "; it is " + read_as(a, part), hint});
    }
    return problems;
}

// Fractions are accepted here, unlike in creation_problems. One list can give several reports: one
// for each word among the numbers, then one for the surplus.
std::vector<ArgumentProblem> list_problems(const NumberList &form, quor_int count, const quor_atom *atoms)
{
    const auto numbers = static_cast<quor_int>(form.parts.size());
    std::string names;
    for (const NumberPart &part : form.parts) {
        if (!names.empty()) names += ' ';
        names += part.name;
    }
    const std::string expected =
        std::string(form.message) + ": expected " + count_word(form.parts.size()) + " numbers (" + names + "), found ";
    // Returning here also protects the loop below, which reads as many atoms as form has parts
    // whatever count is.
    if (count < numbers)
        return {{expected + std::to_string(count) + "; the box ignores any other " + form.message, "", ""}};
    std::vector<ArgumentProblem> problems;
    for (quor_int i = 0; i < numbers; ++i) {
        if (is_number(atoms[i])) continue;
        const NumberPart &part = form.parts[static_cast<size_t>(i)];
        // Only atoms that are no number get this far, and atom_getlong gives 0 for them, so the
        // outcome always carries the part's zero phrase.
        problems.push_back({expected + "\"" + atoms_text({atoms[i]}) + "\"",
                            "; " + std::string(part.name) + " is " + read_as(atoms[i], part), ""});
    }
    if (count > numbers)
        problems.push_back({expected + std::to_string(count) + "; the box reads the first " +
                                count_word(form.parts.size()) + " and ignores the rest",
                            "", ""});
    return problems;
}

} // namespace hostbase
