#include "spindrel/ui/SpecTextValidator.h"

#include <algorithm>
#include <utility>

#include "spindrel/ui/SpecText.h"

SpecTextValidator::SpecTextValidator(SpecField field, std::function<const QenStr*()> stored, QObject* parent)
    : QValidator(parent), field_(field), stored_(std::move(stored))
{
}

QValidator::State SpecTextValidator::validate(QString& input, int&) const
{
    if (std::any_of(input.cbegin(), input.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        return Invalid;
    const QenStr* stored = stored_ ? stored_() : nullptr;
    if (input.size() > std::max(CSpecFile::MaxLength(field_), stored == nullptr ? 0 : stored->Length()))
        return Invalid;
    const bool cost = field_ == SpecField::MinCost || field_ == SpecField::MaxCost;
    // The length is checked above; here only what the cost holds.
    if (cost && !IsBlank(input) && !CSpecFile::Refusal(field_, ToSpec(input), static_cast<int>(input.size())).empty())
        return Invalid;
    return Acceptable;
}

bool SpecTextValidator::IsBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); });
}
