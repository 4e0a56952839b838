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
            QenStr::LineCut cut = QenStr::LineCut::kWhole;
            rest_.ReadLine(in_, &cut);
            ++lineNumber_;
            if (cut != QenStr::LineCut::kWhole)
                cuts_.push_back({lineNumber_, cut});
        }
        key_ = rest_.NextTokenOf(0, ";");
        if (key_.IsEmpty() || key_ == ";")
            continue;
        return true;
    }
}

std::vector<int> SpecStatements::CutLines() const
{
    std::vector<int> numbers;
    for (const CutLine& cut : cuts_) {
        if (cut.cause == QenStr::LineCut::kTooLong)
            numbers.push_back(cut.number);
    }
    return numbers;
}
