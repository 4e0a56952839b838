#pragma once

#include <QValidator>

#include "spindrel/model/CSpecFile.h"

// Checks a .spec value as it is typed into its edit. Every field refuses characters that have no byte in the
// 8-bit text (above U+00FF). A cost field also refuses what would not read back as one word (a comma, a blank
// inside), except a blank text: that is where typing a new cost starts, and the form reports it only when the
// user leaves the field.
class SpecTextValidator : public QValidator {
public:
    SpecTextValidator(SpecField field, QObject* parent);

    State validate(QString& input, int& position) const override;

    // Empty or only the blanks that reading drops (space, tab, line breaks).
    static bool IsBlank(const QString& text);

private:
    SpecField field_;
};
