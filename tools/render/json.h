// Host dictionaries to and from JSON, for the score's "setdictionary" and
// the log's "getconnections".
#pragma once

#include <string>

#include "host/quor.h"

namespace render {

// The dictionary as one line of JSON, keys in the order the box wrote them.
// A key holding one number or symbol is written as that value; a key holding
// several atoms, or a dictionary, as an array, so that a connection
// dictionary reads back through setdictionary unchanged. Floats keep a
// decimal point and round-trip exactly; NaN and the infinities, which JSON
// lacks, are written as the strings "nan", "inf" and "-inf".
std::string dictionary_json(const void *d);

// Objects and arrays nested deeper than this are refused: every later step
// (checking, building the host dictionary, freeing it) walks the nesting
// recursively.
constexpr int max_json_depth = 32;

// What is wrong with a JSON text as a dictionary, or "" when nothing is.
std::string dictionary_json_problem(const std::string &json);

// A new host dictionary from a JSON object (checked first with
// dictionary_json_problem); the caller frees it with object_free. Integers
// become integers, other numbers floats, strings symbols (except "nan",
// "inf" and "-inf", which become floats), true and false 1 and 0, objects
// dictionaries, arrays the atoms stored under a key, null a key with no atoms.
quor_dictionary *dictionary_from_json(const std::string &json);

// text as a JSON string, quotes included.
std::string json_string(const std::string &text);

} // namespace render
