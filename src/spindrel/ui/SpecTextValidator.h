#pragma once

#include <functional>
#include <string>

#include <QValidator>

#include "spindrel/model/CSpecFile.h"

// Checks a .spec value as it is typed into its edit by the document's own rule, without touching the text, the
// cursor or the undo history: input the rule refuses is not taken (and the edit signals inputRejected, for which
// Refusal gives the reason). Characters that have no byte in the 8-bit text (above U+00FF) are refused without a
// reason. A cost field may stand blank while a new cost is typed: the form reports it only when the user leaves
// the field. How long a value may be typed is the edit's maximum length, not this validator's business.
class SpecTextValidator : public QValidator {
public:
    // rule gives why the document would not take a value, empty when it would.
    SpecTextValidator(SpecField field, std::function<std::string(const QenStr& value)> rule, QObject* parent);

    State validate(QString& input, int& position) const override;

    // Why the document would not take text; empty when it would, and for text it refuses without a reason.
    std::string Refusal(const QString& text) const;

    // Empty or only the blanks that reading drops (space, tab, line breaks).
    static bool IsBlank(const QString& text);

private:
    // Whether text is taken; why not, when there is a reason, goes to reason.
    bool Takes(const QString& text, std::string* reason) const;

    SpecField field_;
    std::function<std::string(const QenStr& value)> rule_;
};
