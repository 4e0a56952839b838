#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "foundation/QenStr.h"

// Takes the input apart as the text readers do: line by line, each line into tokens with double quotes grouping,
// and each token through the number conversions. Every line must fit the line limit and every token must
// shorten the rest of the line, so a reader built on them always comes to an end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    QenStr line;
    while (line.ReadLine(in)) {
        if (line.Length() > QenStr::kMaxLine)
            __builtin_trap();
        while (!line.IsEmpty()) {
            const int before = line.Length();
            QenStr token = line.NextTokenOf(QenStr::kQuotes, ":;/=,");
            if (line.Length() >= before)
                __builtin_trap();
            int number = 0;
            float value = 0.0f;
            token.ToInt(&number);
            token.ToFloat(&value);
            StripQuotes(token);
        }
    }
    return 0;
}
