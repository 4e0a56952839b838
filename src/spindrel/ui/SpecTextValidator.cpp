#include "spindrel/ui/SpecTextValidator.h"

#include <algorithm>

#include "spindrel/ui/SpecText.h"

SpecTextValidator::SpecTextValidator(SpecField field, QObject* parent) : QValidator(parent), field_(field) {}

QValidator::State SpecTextValidator::validate(QString& input, int&) const
{
    if (std::any_of(input.cbegin(), input.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        return Invalid;
    const bool cost = field_ == SpecField::MinCost || field_ == SpecField::MaxCost;
    // The length is the edit's to keep (its maximum length), which lets a longer value from a file shrink.
    if (cost && !IsBlank(input) && !CSpecFile::Refusal(field_, ToSpec(input), static_cast<int>(input.size())).empty())
        return Invalid;
    return Acceptable;
}

bool SpecTextValidator::IsBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); });
}
