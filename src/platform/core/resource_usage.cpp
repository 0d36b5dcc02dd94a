/*
 * Asks the kernel for the process's own memory use and converts both answers, one in pages and one
 * in kilobytes, to bytes; a failed query gives 0.
 */
#include "platform/core/resource_usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace orchard {

uint64_t ResourceUsage::ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    // statm counts pages, so 2560 resident pages of 4096 bytes give 10485760 bytes.
    long page = sysconf(_SC_PAGESIZE);
    return resident * static_cast<uint64_t>(page > 0 ? page : 4096);
}

uint64_t ResourceUsage::PeakResidentBytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;  // kilobytes on Linux
}

}  // namespace orchard
