#pragma once

#include <functional>

#include <QValidator>

#include "spindrel/model/CSpecFile.h"

// Checks a .spec value as it is typed into its edit, without touching the text, the cursor or the undo history:
// input it refuses is not taken. Every field refuses characters that have no byte in the 8-bit text (above
// U+00FF), and text longer than the field's limit unless the stored value is longer still (a value read from a
// file may shrink, never grow past the limit). A cost field also refuses what would not read back as one word (a
// comma, a blank inside), except a blank text: that is where typing a new cost starts, and the form reports it
// only when the user leaves the field.
class SpecTextValidator : public QValidator {
public:
    // stored gives the field's value as the document holds it, null when there is none.
    SpecTextValidator(SpecField field, std::function<const QenStr*()> stored, QObject* parent);

    State validate(QString& input, int& position) const override;

    // Empty or only the blanks that reading drops (space, tab, line breaks).
    static bool IsBlank(const QString& text);

private:
    SpecField field_;
    std::function<const QenStr*()> stored_;
};
