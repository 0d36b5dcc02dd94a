/*
 * Turns a float or double into decimal text, through std::to_chars where the library has it and
 * otherwise by trying one more digit at a time.
 */
#include "platform/core/shortest_number.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace orchard {
namespace {

template <class T>
std::string Search(T _v, int _maxDigits) {
    char buffer[64];
    // 17 significant digits bring back every finite double and 9 every finite float, so the last
    // try succeeds.
    for (int digits = 1; digits <= _maxDigits; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(_v));
        // Reading back in T's own precision lets 0.1f stop at "0.1"; compared as a double it would
        // not match.
        T back = sizeof(T) == sizeof(float) ? T(std::strtof(buffer, nullptr)) : T(std::strtod(buffer, nullptr));
        // NaN is unequal to itself, so the second test ends the search at once.
        if (back == _v || _v != _v) break;
    }
    return buffer;
}

template <class T>
std::string Shortest(T _v, int _maxDigits) {
#if defined(__cpp_lib_to_chars)
    (void)_maxDigits;
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, _v);
    // to_chars writes no terminating zero; the length comes from result.ptr.
    return std::string(buffer, result.ptr);
#else
    return Search(_v, _maxDigits);
#endif
}

}  // namespace

std::string ShortestNumber(double _v) { return Shortest(_v, 17); }
std::string ShortestNumber(float _v) { return Shortest(_v, 9); }
std::string ShortestNumberBySearch(double _v) { return Search(_v, 17); }
std::string ShortestNumberBySearch(float _v) { return Search(_v, 9); }

}  // namespace orchard
