#pragma once

// ORCHARD_UNDER_ASAN is set when the build runs under AddressSanitizer (GCC's
// macro, or clang's feature test): long games are cut short there.
#if defined(__SANITIZE_ADDRESS__)
#define ORCHARD_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORCHARD_UNDER_ASAN 1
#endif
#endif
