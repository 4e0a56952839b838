#pragma once

#include <gtest/gtest.h>

// Skips a test that puts a library into a program with LD_PRELOAD where no library can be: under AddressSanitizer,
// whose runtime must come first among the program's libraries.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHERE_NOTHING_CAN_BE_PRELOADED()                                                                      \
    GTEST_SKIP() << "AddressSanitizer's runtime must come first among the binary's libraries: no library can be "  \
                    "put before it with LD_PRELOAD"
#else
#define SKIP_WHERE_NOTHING_CAN_BE_PRELOADED()
#endif
