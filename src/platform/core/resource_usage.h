#pragma once

#include <cstdint>

namespace orchard {

// What the process holds of the machine, for soak runs and reports.
class ResourceUsage {
public:
    // Resident memory now, bytes (/proc/self/statm); 0 where it cannot be read.
    static uint64_t ResidentBytes();
    // The most resident memory the process has had, bytes (getrusage).
    static uint64_t PeakResidentBytes();
};

}  // namespace orchard
