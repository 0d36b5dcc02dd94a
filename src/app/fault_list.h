#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace orchard {

// Faults shown before the rest are only counted: a file with thousands of
// broken entries reports its first ones, not a wall of text.
inline constexpr size_t kFaultsShown = 100;

// Writes each of _faults ("file:line: ...") on a line, at most kFaultsShown of
// them and how many more there are, then "orchard: <_summary>: N fault(s)".
void WriteFaults(std::ostream& _err, const std::vector<std::string>& _faults, const std::string& _summary);

}  // namespace orchard
