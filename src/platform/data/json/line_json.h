#pragma once

// The nlohmann-json backend of the data folder: only .cpp files of
// src/platform/data, src/platform/input and src/platform/audio include this header.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orchard::data {

using Json = nlohmann::ordered_json;  // keeps the file's key order, so faults come in file order

// A fault found while reading JSON text: 1-based line, and what is wrong.
struct JsonFault {
    int line;
    std::string message;
};

// A parsed document with the line of every value: JSON pointer -> line. An
// object member maps to the line of its key.
struct LineJson {
    Json root;
    std::unordered_map<std::string, int> lines;

    // The line of the value at _pointer, or of its nearest ancestor that has one.
    int Line(std::string_view _pointer) const;
};

// Deepest nesting of arrays and objects that a scene or timeline file may use.
inline constexpr size_t kMaxJsonDepth = 256;
// Longest text read: the line table takes some fifty times the text's size
// for a long array of small numbers (the built-in scene is 0.3 MB).
inline constexpr size_t kMaxJsonBytes = 16u << 20;

// Parses _text into _out. Text longer than kMaxJsonBytes or broken JSON gives one fault and false; duplicate keys
// give one fault each (the last value is kept) and the parse goes on.
bool ParseWithLines(std::string_view _text, LineJson& _out, std::vector<JsonFault>& _faults);

// JSON pointers: "/objects/0/components".
std::string PointerAppend(std::string_view _base, std::string_view _key);
std::string PointerAppend(std::string_view _base, size_t _index);

// Names the JSON type of a value for messages: "a string", "an array".
std::string_view DescribeType(const Json& _value);

}  // namespace orchard::data
