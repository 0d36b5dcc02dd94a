# The standard library's headers (and GoogleTest's, for the tests) parsed once
# per target instead of once per source file: they are most of what a source
# file's compile reads. Only headers that no macro of ours configures.
option(ORCHARD_PCH "Precompile the standard headers (and GoogleTest's for the tests)" ON)

set(ORCHARD_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <optional> <ostream>
  <set> <sstream> <string> <string_view> <unordered_map> <unordered_set> <utility> <variant> <vector>)

# The target's own precompiled header: the standard ones and any given.
function(orchard_precompile target)
  if(ORCHARD_PCH)
    target_precompile_headers(${target} PRIVATE ${ORCHARD_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# Another target's precompiled header (the two must compile with the same flags).
function(orchard_reuse_precompiled target from)
  if(ORCHARD_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
