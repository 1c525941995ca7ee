#pragma once

// SKIMLARK_ADDRESS_SANITIZER is defined when this file is compiled under AddressSanitizer; GCC
// and clang announce it differently.
#if defined(__SANITIZE_ADDRESS__)
#define SKIMLARK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKIMLARK_ADDRESS_SANITIZER 1
#endif
#endif
