#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The one boundary between the Windows-form path texts the tool chain builds ("Data\Cars\Rig\Rig.spec",
// "Data\Decals/P/P.txt") and the host file system. '\' and '/' both separate components; empty components are
// skipped and a leading separator starts at the root. Each component is taken exactly as written when such an
// entry exists, else as the one entry whose name equals it without regard to ASCII case (scene files name
// "BODY.BMP" for a file body.bmp). Two or more such entries and no exact one count as no match.

// The host path of an existing file or folder; nullopt when any component has no match.
std::optional<std::filesystem::path> ResolveHostPath(std::string_view windowsPath);

// The host path to create or replace a file at: each component matched as above, and from the first component
// without a match on, the rest taken as written (so a missing folder makes the create fail, and is reported
// there). Writing over a file whose name differs only in case thus writes that file.
std::filesystem::path HostPathForWriting(std::string_view windowsPath);

bool HostPathExists(std::string_view windowsPath);
