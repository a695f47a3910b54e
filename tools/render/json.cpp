// Host dictionaries to and from JSON.
#include "tools/render/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "standin/standin.h"

namespace render {

namespace {

using json = nlohmann::ordered_json;

std::string float_text(double v)
{
    if (std::isnan(v)) return "\"nan\"";
    if (std::isinf(v)) return v > 0 ? "\"inf\"" : "\"-inf\"";
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string atom_json(const quor_atom &a)
{
    switch (a.type) {
    case QUOR_ATOM_INT: return std::to_string(a.w.i);
    case QUOR_ATOM_FLOAT: return float_text(a.w.f);
    case QUOR_ATOM_SYMBOL: return json_string(a.w.s != nullptr ? a.w.s->name : "");
    case QUOR_ATOM_OBJECT: return standin::dictionary_items(a.w.o) ? dictionary_json(a.w.o) : "\"<object>\"";
    default: return "null";
    }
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
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string dictionary_json(const void *d)
{
    std::optional<std::vector<standin::DictionaryItem>> items = standin::dictionary_items(d);
    if (!items) return "null";
    std::string out = "{";
    bool first = true;
    for (const standin::DictionaryItem &item : *items) {
        if (!first) out += ", ";
        first = false;
        out += json_string(item.key) + ": ";
        bool holds_object = false;
        for (const quor_atom &a : item.atoms) holds_object = holds_object || a.type == QUOR_ATOM_OBJECT;
        if (item.atoms.size() == 1 && !holds_object) {
            out += atom_json(item.atoms[0]);
            continue;
        }
        if (item.atoms.empty()) {
            out += "null";
            continue;
        }
        out += "[";
        for (size_t i = 0; i < item.atoms.size(); ++i) out += (i == 0 ? "" : ", ") + atom_json(item.atoms[i]);
        out += "]";
    }
    return out + "}";
}

int json_depth(const std::string &text)
{
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

std::string dictionary_json_problem(const std::string &text)
{
    if (json_depth(text) > max_json_depth)
        return "it nests objects and arrays " + std::to_string(json_depth(text)) + " levels deep, more than the " +
               std::to_string(max_json_depth) + " a score may use";
    json value;
    try {
        value = json::parse(text);
    } catch (const json::parse_error &e) {
        return std::string("it is not JSON (") + e.what() + ")";
    } catch (const json::out_of_range &) {
        return "a number in it does not fit in a 64-bit float";
    }
    if (!value.is_object()) return "it is not a JSON object";
    std::string where;
    std::string p = problem(value, false, &where);
    return p.empty() ? p : where + ": " + p;
}

quor_dictionary *dictionary_from_json(const std::string &text)
{
    return to_dictionary(json::parse(text));
}

} // namespace render
