/*
 * Multiplies part costs by a factor given as text: MultiplyCosts parses the factor once, walks the
 * part array and passes each chosen cost through MultipliedCost. Only a result it yields goes to
 * SetPartText, which may still refuse it and keep the old cost.
 */
#include "spindrel/model/CostFactor.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "spindrel/model/CSpindrelDoc.h"

std::optional<std::string> MultipliedCost(const QenStr& cost, float factor)
{
    float value = 0.0f;
    if (!cost.ToFloat(&value) || !std::isfinite(value))
        return std::nullopt;
    const float product = static_cast<float>(static_cast<double>(value) * static_cast<double>(factor));
    if (!std::isfinite(product))
        return std::nullopt;
    // Rounded here, halves away from zero: "%4.0f" alone rounds halves to even (12.5 would print as 12).
    char buffer[64];
    // Cost "5" times 2.5 gives 12.5; std::round makes 13, which prints as "  13".
    std::snprintf(buffer, sizeof buffer, "%4.0f", std::round(static_cast<double>(product)));
    return std::string(buffer);
}

bool MultiplyCosts(CSpindrelDoc& doc, const QenStr& factorText, bool affectMin, bool affectMax)
{
    float factor = 0.0f;
    if (!factorText.ToFloat(&factor) || !std::isfinite(factor))
        return false;
    for (unsigned index = 0; index < doc.Parts.Count(); ++index) {
        CSpecPart* part = doc.Parts[index];
        // Null slots in the array are passed over.
        if (part == nullptr)
            continue;
        if (affectMin) {
            // SetPartText's answer is not used, so a refused cost stays and the loop goes on to
            // the next part.
            if (std::optional<std::string> cost = MultipliedCost(part->MinCost, factor))
                doc.SetPartText(*part, SpecField::MinCost, cost->c_str());
        }
        if (affectMax) {
            if (std::optional<std::string> cost = MultipliedCost(part->MaxCost, factor))
                doc.SetPartText(*part, SpecField::MaxCost, cost->c_str());
        }
    }
    return true;
}
