/*
 * Checks that a number written by the search can be read back as exactly the same value, without
 * more digits than the standard library needs. One helper counts significant digits and another
 * produces the library's text for comparison. Both are applied to hand-picked limits and to many
 * random floats, then to a few doubles.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/core/shortest_number.h"

namespace orchard::test {
namespace {

// Significant digits of a decimal text ("1.25e-05" has 3).
int Digits(const std::string& _text) {
    std::string mantissa = _text.substr(0, _text.find_first_of("eE"));
    int digits = 0;
    bool leading = true;
    for (char c : mantissa) {
        if (c < '0' || c > '9') continue;
        // Zeros before the first other digit only place the decimal point, so "0.0125" has 3
        // digits.
        if (c == '0' && leading) continue;
        leading = false;
        ++digits;
    }
    // Only a mantissa without a point loses its trailing zeros. In "1.50" the last zero is a
    // wasted digit and stays counted.
    std::string trimmed = mantissa.find('.') == std::string::npos ? mantissa : "";
    while (!trimmed.empty() && trimmed.back() == '0') {  // "100000" has one digit
        trimmed.pop_back();
        --digits;
    }
    // For "0" the loops leave -1, which is raised to 1.
    return std::max(digits, 1);
}

template <class T>
std::string ToChars(T _v) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, _v);
    // to_chars writes no terminating null, so the end comes from the returned pointer.
    return std::string(buffer, r.ptr);
}

// The search the browser build uses reads back every value exactly, with no
// more digits than the standard library's shortest form.
TEST(ShortestNumberBySearch, ReadsBackExactlyWithTheFewestDigits) {
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> bits;
    std::vector<float> floats = {0.1f, 1.0f / 3.0f, 100000.0f, 1e-7f, 16777216.0f, 0.016666668f,
                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), -2.5f};
    for (int i = 0; i < 2000; ++i) {
        uint32_t b = bits(random);
        float f;
        std::memcpy(&f, &b, sizeof f);
        // Random bits can also form infinities and NaN. NaN never equals itself, so the comparison
        // below could not pass.
        if (std::isfinite(f)) floats.push_back(f);
    }
    for (float f : floats) {
        std::string text = ShortestNumberBySearch(f);
        // Read with strtof, because going through a double could round twice.
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
        ASSERT_LE(Digits(text), Digits(ToChars(f))) << text << " against " << ToChars(f);
    }
    for (double d : {0.1, 1.0 / 3.0, 600.0, 0.016666666666666666, 1e300, -4.9e-324}) {
        std::string text = ShortestNumberBySearch(d);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
        EXPECT_LE(Digits(text), Digits(ToChars(d))) << text << " against " << ToChars(d);
    }
}

}  // namespace
}  // namespace orchard::test
