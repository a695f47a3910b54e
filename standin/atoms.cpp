// Atoms, and atoms parsed from text.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "standin/internal.h"
#include "standin/standin.h"

extern "C" quor_int atom_getlong(const quor_atom *a)
{
    if (a == nullptr) return 0;
    switch (a->type) {
    case QUOR_ATOM_INT: return a->w.i;
    case QUOR_ATOM_FLOAT: {
        double f = a->w.f;
        if (!(f > -9223372036854775808.0 && f < 9223372036854775808.0)) return 0;
        return static_cast<quor_int>(f);
    }
    default: return 0;
    }
}

extern "C" double atom_getfloat(const quor_atom *a)
{
    if (a == nullptr) return 0.0;
    switch (a->type) {
    case QUOR_ATOM_INT: return static_cast<double>(a->w.i);
    case QUOR_ATOM_FLOAT: return a->w.f;
    default: return 0.0;
    }
}

extern "C" void *atom_getobj(const quor_atom *a)
{
    if (a == nullptr || a->type != QUOR_ATOM_OBJECT) return nullptr;
    return a->w.o;
}

extern "C" quor_error atom_setobj(quor_atom *a, void *o)
{
    if (a == nullptr) return QUOR_ERR_INVALID_PTR;
    a->type = QUOR_ATOM_OBJECT;
    a->w.o = o;
    return QUOR_ERR_NONE;
}

namespace standin {

quor_atom make_int(quor_int value)
{
    quor_atom a{};
    a.type = QUOR_ATOM_INT;
    a.w.i = value;
    return a;
}

quor_atom make_float(double value)
{
    quor_atom a{};
    a.type = QUOR_ATOM_FLOAT;
    a.w.f = value;
    return a;
}

quor_atom make_symbol(quor_symbol *value)
{
    quor_atom a{};
    a.type = QUOR_ATOM_SYMBOL;
    a.w.s = value;
    return a;
}

quor_atom make_object_atom(void *value)
{
    quor_atom a{};
    atom_setobj(&a, value);
    return a;
}

static quor_atom parse_word(const std::string &word)
{
    if (word == "nan" || word == "NaN") return make_float(std::nan(""));
    if (word == "inf" || word == "+inf") return make_float(INFINITY);
    if (word == "-inf") return make_float(-INFINITY);
    const char *begin = word.c_str();
    char *end = nullptr;
    errno = 0;
    long long i = std::strtoll(begin, &end, 10);
    if (end != begin && *end == '\0' && errno == 0) return make_int(i);
    end = nullptr;
    double f = std::strtod(begin, &end);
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

std::vector<quor_atom> coerce_atoms(const std::vector<quor_atom> &atoms, quor_symbol *type)
{
    std::vector<quor_atom> out;
    for (const quor_atom &a : atoms) {
        if (type == gensym("long") || type == gensym("char"))
            out.push_back(make_int(atom_getlong(&a)));
        else if (type == gensym("float64") || type == gensym("float32"))
            out.push_back(make_float(atom_getfloat(&a)));
        else
            out.push_back(a);
    }
    return out;
}

std::string atoms_text(const std::vector<quor_atom> &atoms)
{
    std::string text;
    char number[32];
    for (const quor_atom &a : atoms) {
        if (!text.empty()) text += ' ';
        switch (a.type) {
        case QUOR_ATOM_INT:
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(a.w.i));
            text += number;
            break;
        case QUOR_ATOM_FLOAT:
            std::snprintf(number, sizeof number, "%.17g", a.w.f);
            text += number;
            break;
        case QUOR_ATOM_SYMBOL: text += a.w.s != nullptr ? a.w.s->name : ""; break;
        default: text += "<object>"; break;
        }
    }
    return text;
}

} // namespace standin
