#include "foundation/SpecStatements.h"

#include <istream>

SpecStatements::SpecStatements(std::istream& in) : in_(in) {}

bool SpecStatements::Next()
{
    // A failed stream ends reading as its end does, so an unreadable stream cannot keep the loop going.
    while (in_.good()) {
        if (rest_.NextTokenOf(0, "") != "/")
            rest_.ReadLine(in_);
        key_ = rest_.NextTokenOf(0, ";");
        if (key_.IsEmpty() || key_ == ";")
            continue;
        return true;
    }
    return false;
}
