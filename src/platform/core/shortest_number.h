#pragma once

#include <string>

namespace orchard {

// The shortest decimal text that reads back (strtod, strtof) as exactly _v;
// "nan" and "inf" forms for values that are not finite.
std::string ShortestNumber(double _v);
std::string ShortestNumber(float _v);

// The same found without std::to_chars, which emscripten's libc++ lacks for
// floating point: the correctly rounded text with the fewest digits that
// reads back the same. ShortestNumber uses it where to_chars is missing.
std::string ShortestNumberBySearch(double _v);
std::string ShortestNumberBySearch(float _v);

}  // namespace orchard
