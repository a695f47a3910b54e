// Atoms parsed from text.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "standin/internal.h"
#include "standin/standin.h"

namespace standin {

// Splits text at spaces, tabs and line ends and turns each word into one atom, trying the
// narrowest reading first: the spelled-out nan and inf, then a decimal integer, then a float, and
// a symbol when no number takes the whole word.
static quor_atom parse_word(const std::string &word)
{
    if (word == "nan" || word == "NaN") return make_float(std::nan(""));
    if (word == "inf" || word == "+inf") return make_float(INFINITY);
    if (word == "-inf") return make_float(-INFINITY);
    const char *begin = word.c_str();
    char *end = nullptr;
    errno = 0;
    long long i = std::strtoll(begin, &end, 10);
    // An integer too big for a long long sets errno and falls through to strtod, so
    // 9223372036854775808 becomes a float, not a clamped int.
    if (end != begin && *end == '\0' && errno == 0) return make_int(i);
    end = nullptr;
    double f = std::strtod(begin, &end);
    // Keeps words strtod would also take, such as "infinity", as symbols.
    bool numeric_start = (word[0] >= '0' && word[0] <= '9') || word[0] == '-' || word[0] == '+' || word[0] == '.';
    if (end != begin && *end == '\0' && numeric_start) return make_float(f);
    return make_symbol(gensym(begin));
}

std::vector<quor_atom> parse_atoms(std::string_view text)
{
    std::vector<quor_atom> atoms;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
        size_t start = i;
        while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
        if (i > start) atoms.push_back(parse_word(std::string(text.substr(start, i - start))));
    }
    return atoms;
}

} // namespace standin
