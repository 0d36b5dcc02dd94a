#pragma once

// ORCHARD_CONTRACT(condition, message): a state that only a bug in our own
// code can reach (never bad input, which gets a file:line message and a
// non-zero exit). When the condition is false the program prints
// "file:line: internal contract broken: message (condition)" and aborts.
// Checked where ORCHARD_CONTRACTS is 1: builds without NDEBUG and the
// sanitizer build (ORCHARD_SANITIZE defines it); in Release the condition
// is not even evaluated, so it may be as costly as a walk of the scene.
#ifndef ORCHARD_CONTRACTS
#ifdef NDEBUG
#define ORCHARD_CONTRACTS 0
#else
#define ORCHARD_CONTRACTS 1
#endif
#endif

namespace orchard {

[[noreturn]] void ContractBroken(const char* _file, int _line, const char* _condition, const char* _message);

}  // namespace orchard

#if ORCHARD_CONTRACTS
#define ORCHARD_CONTRACT(_condition, _message) \
    ((_condition) ? static_cast<void>(0) : ::orchard::ContractBroken(__FILE__, __LINE__, #_condition, _message))
#else
// Still parsed, so that a contract cannot rot in the Release build.
#define ORCHARD_CONTRACT(_condition, _message) static_cast<void>(sizeof(!(_condition)))
#endif
