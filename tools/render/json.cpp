// Host dictionaries to and from JSON.
#include "tools/render/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "standin/standin.h"

namespace render {

namespace {

using json = nlohmann::ordered_json;

json dictionary_value(const void *d);

// A float as the log writes it: the shortest text that reads back the same,
// with a decimal point; NaN and the infinities, which JSON lacks, as strings.
json float_value(double v)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

json atom_value(const quor_atom &a)
{
    switch (a.type) {
    case QUOR_ATOM_INT: return a.w.i;
    case QUOR_ATOM_FLOAT: return float_value(a.w.f);
    case QUOR_ATOM_SYMBOL: return a.w.s != nullptr ? a.w.s->name : "";
    case QUOR_ATOM_OBJECT: return standin::dictionary_items(a.w.o) ? dictionary_value(a.w.o) : json("<object>");
    default: return nullptr;
    }
}

// A key holding one number or symbol is that value; several atoms, or a
// dictionary, an array; no atoms null.
json dictionary_value(const void *d)
{
    std::optional<std::vector<standin::DictionaryItem>> items = standin::dictionary_items(d);
    if (!items) return nullptr;
    json object = json::object();
    for (const standin::DictionaryItem &item : *items) {
        bool holds_object = false;
        for (const quor_atom &a : item.atoms) holds_object = holds_object || a.type == QUOR_ATOM_OBJECT;
        json &value = object[item.key];
        if (item.atoms.size() == 1 && !holds_object) {
            value = atom_value(item.atoms[0]);
        } else if (!item.atoms.empty()) {
            value = json::array();
            for (const quor_atom &a : item.atoms) value.push_back(atom_value(a));
        }
    }
    return object;
}

// One line, with ", " between items and ": " after keys. Indented, the
// library puts a line end after every opening bracket and every comma, and
// before every closing one; a string holds no line end of its own (it is
// escaped), so each line end is one of those.
std::string one_line(const json &value)
{
    const std::string indented = value.dump(0, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(indented.size());
    for (char c : indented) {
        if (c != '\n')
            out += c;
        else if (!out.empty() && out.back() == ',')
            out += ' ';
    }
    return out;
}

// What is wrong with value, with the path to it. The path is built on the
// way back out, only when something is wrong, so that checking a deep
// document costs memory in proportion to its depth, not to its square.
std::string problem(const json &value, bool in_array, std::string *where)
{
    if (value.is_array()) {
        if (in_array) return "an array inside an array has no host form";
        for (size_t i = 0; i < value.size(); ++i) {
            std::string p = problem(value[i], true, where);
            if (!p.empty()) {
                where->insert(0, std::string("[").append(std::to_string(i)).append("]"));
                return p;
            }
        }
        return "";
    }
    if (value.is_object()) {
        for (const auto &[key, item] : value.items()) {
            std::string p = problem(item, false, where);
            if (!p.empty()) {
                where->insert(0, std::string(".").append(key));
                return p;
            }
        }
        return "";
    }
    if (value.is_null() && in_array) return "null inside an array has no host form";
    return "";
}

// Empties value from its leaves up. The library frees a container by moving
// its items into a list it allocates; emptied first, it has none to move,
// so that freeing a large document does not need memory when little is left.
void release(json &value)
{
    if (value.is_array()) {
        json::array_t &items = value.get_ref<json::array_t &>();
        while (!items.empty()) {
            release(items.back());
            items.pop_back();
        }
    } else if (value.is_object()) {
        json::object_t &items = value.get_ref<json::object_t &>();
        while (!items.empty()) {
            release(items.back().second);
            items.pop_back();
        }
    }
}

// A document built from the parser's events as the library's own builder
// does, with what lies deeper than max_json_depth left out (its depth still
// counted), and released as above whatever happens: when memory runs out
// half way, the parse ends in a std::bad_alloc like any other.
class Builder {
public:
    Builder() = default;
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;
    ~Builder() { release(root); }

    json root;
    int deepest = 0;
    std::string error;         // the parser's message, or "" when the text reads
    bool out_of_range = false; // a number beyond a double

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(json::number_integer_t v) { return add(v); }
    bool number_unsigned(json::number_unsigned_t v) { return add(v); }
    bool number_float(json::number_float_t v, const std::string &) { return add(v); }
    bool string(std::string &v) { return add(v); }
    bool binary(json::binary_t &) { return add(nullptr); } // JSON text has none
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool key(std::string &k)
    {
        if (skip_ == 0) element_ = &(*open_.back())[k];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e)
    {
        error = e.what();
        out_of_range = e.id == 406;
        return false;
    }

private:
    json *place(json value)
    {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        if (open_.back()->is_array()) {
            open_.back()->push_back(std::move(value));
            return &open_.back()->back();
        }
        *element_ = std::move(value);
        return element_;
    }
    bool add(json value)
    {
        if (skip_ == 0) place(std::move(value));
        return true;
    }
    bool open(json::value_t type)
    {
        deepest = std::max(deepest, ++depth_);
        if (skip_ == 0 && depth_ > max_json_depth) skip_ = depth_;
        if (skip_ == 0) open_.push_back(place(json(type)));
        return true;
    }
    bool close()
    {
        if (skip_ == 0)
            open_.pop_back();
        else if (skip_ == depth_)
            skip_ = 0;
        --depth_;
        return true;
    }

    std::vector<json *> open_; // the containers being filled
    json *element_ = nullptr;  // where the value of the last key goes
    int depth_ = 0;
    int skip_ = 0; // the depth from which values are left out, or 0
};

quor_atom to_atom(const json &value);

quor_dictionary *to_dictionary(const json &object)
{
    quor_dictionary *d = dictionary_new();
    for (const auto &[key, value] : object.items()) {
        quor_symbol *k = gensym(key.c_str());
        std::vector<quor_atom> atoms;
        if (value.is_array())
            for (const json &item : value) atoms.push_back(to_atom(item));
        else if (!value.is_null())
            atoms.push_back(to_atom(value));
        dictionary_appendatoms(d, k, static_cast<quor_int>(atoms.size()), atoms.data());
    }
    return d;
}

quor_atom to_atom(const json &value)
{
    quor_atom a{};
    if (value.is_number_integer()) {
        a.type = QUOR_ATOM_INT;
        a.w.i = value.is_number_unsigned() ? static_cast<quor_int>(value.get<uint64_t>()) : value.get<int64_t>();
    } else if (value.is_number()) {
        a.type = QUOR_ATOM_FLOAT;
        a.w.f = value.get<double>();
    } else if (value.is_boolean()) {
        a.type = QUOR_ATOM_INT;
        a.w.i = value.get<bool>() ? 1 : 0;
    } else if (value.is_string()) {
        const std::string &s = value.get_ref<const std::string &>();
        if (s == "nan" || s == "inf" || s == "-inf") {
            a.type = QUOR_ATOM_FLOAT;
            a.w.f = s == "nan" ? std::nan("") : (s == "inf" ? HUGE_VAL : -HUGE_VAL);
        } else {
            a.type = QUOR_ATOM_SYMBOL;
            a.w.s = gensym(s.c_str());
        }
    } else if (value.is_object()) {
        atom_setobj(&a, to_dictionary(value));
    }
    return a;
}

} // namespace

std::string json_string(const std::string &text)
{
    return one_line(json(text));
}

std::string dictionary_json(const void *d)
{
    return one_line(dictionary_value(d));
}

std::string dictionary_json_problem(const std::string &text)
{
    Builder document;
    json::sax_parse(text, &document);
    if (document.out_of_range) return "a number in it does not fit in a 64-bit float";
    if (!document.error.empty()) return "it is not JSON (" + document.error + ")";
    if (document.deepest > max_json_depth)
        return "it nests objects and arrays " + std::to_string(document.deepest) + " levels deep, more than the " +
               std::to_string(max_json_depth) + " a score may use";
    if (!document.root.is_object()) return "it is not a JSON object";
    std::string where;
    std::string p = problem(document.root, false, &where);
    return p.empty() ? p : where + ": " + p;
}

quor_dictionary *dictionary_from_json(const std::string &text)
{
    Builder document;
    json::sax_parse(text, &document);
    return to_dictionary(document.root);
}

} // namespace render
