/*
 * Checks each keystroke with Acceptable or Invalid only, never Intermediate, so the edit simply
 * does not take a refused keystroke.
 */
#include "spindrel/ui/SpecTextValidator.h"

#include <algorithm>
#include <utility>

#include "spindrel/ui/SpecText.h"

SpecTextValidator::SpecTextValidator(SpecField field, std::function<std::string(const QenStr& value)> rule,
                                     QObject* parent)
    : QValidator(parent), field_(field), rule_(std::move(rule))
{
}

QValidator::State SpecTextValidator::validate(QString& input, int&) const
{
    return Takes(input, nullptr) ? Acceptable : Invalid;
}

std::string SpecTextValidator::Refusal(const QString& text) const
{
    std::string reason;
    Takes(text, &reason);
    return reason;
}

bool SpecTextValidator::Takes(const QString& text, std::string* reason) const
{
    // A character with no 8-bit byte is refused before the rule runs, so no reason is given.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        return false;
    const bool cost = field_ == SpecField::MinCost || field_ == SpecField::MaxCost;
    // A blank cost passes without asking the rule; with no rule, any 8-bit text passes.
    if ((cost && IsBlank(text)) || !rule_)
        return true;
    std::string why = rule_(ToSpec(text));
    const bool taken = why.empty();
    if (reason != nullptr)
        *reason = std::move(why);
    return taken;
}

bool SpecTextValidator::IsBlank(const QString& text)
{
    // Space plus tab through carriage return; empty text counts as blank.
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); });
}
