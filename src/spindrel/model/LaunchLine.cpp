/*
 * Builds the editor's program starts and maps them to the host. TorvaneLaunch and GameLaunch
 * assemble a LaunchLine from the settings' ExeDir. ToHost turns its Windows-form paths into
 * absolute host paths through the host path layer and leaves the arguments untouched.
 */
#include "spindrel/model/LaunchLine.h"

#include <optional>
#include <system_error>

#include "foundation/QenStr.h"
#include "platform/HostPath.h"
#include "spindrel/model/SpindrelSettings.h"

namespace {

// An existing file or folder as the host path layer finds it (case-insensitive components); otherwise the path
// as written, so that the start fails there and says so.
std::filesystem::path HostAbsolute(std::string_view windowsPath)
{
    std::filesystem::path path;
    if (std::optional<std::filesystem::path> found = ResolveHostPath(windowsPath))
        path = *found;
    else
        path = HostPathForWriting(windowsPath);
    std::error_code ignored;
    // Given an error code, absolute does not throw; on failure it returns an empty path, and the
    // resolved path is then used as it is.
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute;
}

}  // namespace

HostLaunch ToHost(const LaunchLine& line)
{
    HostLaunch host;
    host.program = HostAbsolute(line.program);
    host.arguments = line.arguments;
    std::error_code ignored;
    host.workingFolder =
        line.workingFolder.empty() ? std::filesystem::current_path(ignored) : HostAbsolute(line.workingFolder);
    return host;
}

std::string CarNameOfPath(std::string_view path)
{
    size_t start = 0;
    // The last separator wins: for cars\Zip.v2.spec the start lands after the backslash, and the
    // cut at the first '.' then gives "Zip".
    for (size_t index = 0; index < path.size(); ++index) {
        if (IsPathSeparator(path[index]))
            start = index + 1;
    }
    const std::string_view name = path.substr(start);
    return std::string(name.substr(0, name.find('.')));
}

LaunchLine TorvaneLaunch(const SpindrelSettings& settings, std::string_view documentPath)
{
    return {settings.ExeDir + "torvane", {CarNameOfPath(documentPath)}, settings.ExeDir};
}

LaunchLine GameLaunch(const SpindrelSettings& settings, std::string_view carId)
{
    LaunchLine line{settings.ExeDir + "qrl", {"-CarID", std::string(carId), "-Skill"}, settings.ExeDir};
    // The number follows "-Skill" as its own argument; "Expert" gives "2".
    line.arguments.push_back(std::to_string(SkillNumber(settings.TestSkill)));
    if (settings.TestInSilence)
        line.arguments.push_back("-NoSound");
    if (settings.TestInSoftware)
        line.arguments.push_back("-Software");
    line.arguments.push_back("-MustBeHere");
    return line;
}

int SkillNumber(std::string_view skill)
{
    if (skill == "Novice")
        return 1;
    if (skill == "Expert")
        return 2;
    if (skill == "God")
        return 3;
    return 0;
}
