#pragma once

// A place in the code, as the message streams name it: a file and a line. Taken as a defaulted argument or member
// ("SourcePosition where = {}"), it is filled where the caller stands, so a helper that reports for its callers
// names their place, not its own.
struct SourcePosition {
    const char* file = __builtin_FILE();
    int line = __builtin_LINE();
};
