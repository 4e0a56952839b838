#pragma once

#include <optional>
#include <string>

#include "foundation/QenStr.h"

class CSpindrelDoc;

// The cost dialog's multiplication, without the dialog.

// A cost times the factor as the dialog writes it: the product (double, kept in single precision) rounded to a
// whole number, halves away from zero, and padded on the left with blanks to 4 characters ("  15"). Nothing when
// the cost is not a number or the product is not finite: the cost then stays as typed.
std::optional<std::string> MultipliedCost(const QenStr& cost, float factor);

// Multiplies the minimum and/or maximum cost of every part, all regions, in array order. False, changing
// nothing, when the factor text is not a number or not finite. Marks the document modified when a cost changes.
bool MultiplyCosts(CSpindrelDoc& doc, const QenStr& factorText, bool affectMin, bool affectMax);
