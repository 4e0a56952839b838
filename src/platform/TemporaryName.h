#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// The names of the temporary files that replacing a file makes beside it:
//
//     "." + name part + ".quorrel-tmp~" + host tag + "~" + process id + "~" + six letters or digits
//
// The mark ".quorrel-tmp~" is this tool chain's own, so a name that only looks alike (a user's ".Cobra.car.backup",
// another program's ".Cobra.car.a8ZkQ1") is never taken for one; the host and the process say who made the file,
// so a file left by a process that is gone can be told from the file of a writer still at work.
//
// - The name part is the file's own name when that has at most 30 bytes. A longer name gives its first 14 bytes
//   (fewer when the 15th byte continues a UTF-8 character, which is never cut: one '~' stands for each byte left
//   out), "~" and the 16 lower-case hexadecimal digits of its 64-bit FNV-1a digest: 31 bytes, so a shortened part
//   never equals a whole one. With the longest host tag (3 x 64 bytes) and the longest process id (10 digits) a
//   temporary name then has at most 255 bytes (NAME_MAX): it fits whenever the file's own name does, and the name
//   part depends on the file's name alone, so every process on every host names a file's temporaries alike.
// - The host tag is the host's name with every byte but the letters, the digits, '.' and '-' written as '%' and
//   two upper-case hexadecimal digits ("a/b" is "a%2Fb"); an empty name gives an empty tag. Two hosts never
//   share a tag, and a tag holds no '~'.
// - The process id is written in decimal without sign or leading zeros.

// mkstemp's pattern for a file named targetName, made by this process on this host: it ends in "XXXXXX".
std::string TemporaryNamePattern(const std::string& targetName);

// Who made a file whose name starts as the temporary files of targetName do ("." + name part + the mark).
struct TemporaryMaker {
    // Whether the rest of the name is written as this tool writes it; when it is not (a process id with a leading
    // zero or a sign, a host tag not as above), nobody can tell who made the file.
    bool known = false;
    std::string hostTag;
    pid_t process = 0;
};

// nullopt when fileName does not start as the temporary files of targetName do.
std::optional<TemporaryMaker> TemporaryMakerOf(const std::string& fileName, const std::string& targetName);

// The tag of the host of that name, and of this host, whose name gethostname gives.
std::string HostTag(std::string_view host);
std::string ThisHostTag();
