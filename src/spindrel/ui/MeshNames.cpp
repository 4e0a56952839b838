#include "spindrel/ui/CSpecForm.h"

std::optional<std::vector<std::string>> ReadObjectNames(const QenStr&)
{
    return std::nullopt;
}
