#include "foundation/SpecStatements.h"

#include <istream>

SpecStatements::SpecStatements(std::istream& in) : in_(in) {}

bool SpecStatements::Next()
{
    for (;;) {
        // A "/" goes on with the line in hand, whatever state the stream is in; only a new line needs the
        // stream. A failed stream ends reading as its end does, so an unreadable one cannot keep the loop going.
        if (rest_.NextTokenOf(0, "") != "/") {
            if (!in_.good())
                return false;
            bool cut = false;
            rest_.ReadLine(in_, &cut);
            ++lineNumber_;
            if (cut)
                cutLines_.push_back(lineNumber_);
        }
        key_ = rest_.NextTokenOf(0, ";");
        if (key_.IsEmpty() || key_ == ";")
            continue;
        return true;
    }
}
