/*
 * Reads a 3D Studio file's object names, or nothing when the path names no regular host file.
 */
#include "spindrel/ui/CSpecForm.h"

#include <system_error>

#include "platform/HostPath.h"
#include "spindrel/model/ObjectNames3ds.h"

std::optional<std::vector<std::string>> ReadObjectNames(const QenStr& path)
{
    const std::optional<std::filesystem::path> host = ResolveHostPath(path.c_str());
    // A failed check reports through this code instead of throwing, and counts as no file.
    std::error_code ignored;
    if (!host || !std::filesystem::is_regular_file(*host, ignored))
        return std::nullopt;
    Load3dsObjectNames(path.c_str());
    return ObjectNameTable();
}
