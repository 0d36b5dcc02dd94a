/*
 * Reports a broken contract on stderr, flushed before abort, which need not flush streams, and
 * never returns.
 */
#include "platform/core/contract.h"

#include <cstdio>
#include <cstdlib>

namespace orchard {

void ContractBroken(const char* _file, int _line, const char* _condition, const char* _message) {
    std::fprintf(stderr, "%s:%d: internal contract broken: %s (%s)\n", _file, _line, _message, _condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace orchard
