#include "platform/TemporaryName.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view kMark = ".quorrel-tmp~";
constexpr size_t kFilledIn = 6;
constexpr size_t kWholeNameLimit = 30;
constexpr size_t kShortenedKept = 14;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool IsLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The bytes a host tag keeps as they are.
bool KeptInTag(char c)
{
    return IsLetterOrDigit(c) || c == '.' || c == '-';
}

std::uint64_t Fnv1a(std::string_view bytes)
{
    std::uint64_t digest = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        digest ^= static_cast<unsigned char>(c);
        digest *= 0x100000001b3u;
    }
    return digest;
}

// A UTF-8 character's second, third or fourth byte.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string NamePart(const std::string& targetName)
{
    if (targetName.size() <= kWholeNameLimit)
        return targetName;
    // Cut between two characters, never inside one: the bytes left of a cut character are no name to show.
    size_t kept = kShortenedKept;
    while (kept > 0 && IsContinuationByte(targetName[kept]))
        --kept;
    std::string part = targetName.substr(0, kept) + std::string(kShortenedKept - kept, '~') + "~";
    const std::uint64_t digest = Fnv1a(targetName);
    for (int shift = 60; shift >= 0; shift -= 4)
        part += "0123456789abcdef"[(digest >> shift) & 0xF];
    return part;
}

std::string Prefix(const std::string& targetName)
{
    std::string prefix(1, '.');
    prefix += NamePart(targetName);
    prefix += kMark;
    return prefix;
}

// Whether tag is a host's tag as HostTag writes it: every byte kept or written as '%' and two digits, and only
// the bytes that are not kept written so.
bool IsHostTag(std::string_view tag)
{
    for (size_t i = 0; i < tag.size(); ++i) {
        if (KeptInTag(tag[i]))
            continue;
        if (tag[i] != '%' || i + 2 >= tag.size())
            return false;
        const size_t high = kHexDigits.find(tag[i + 1]);
        const size_t low = kHexDigits.find(tag[i + 2]);
        if (high == std::string_view::npos || low == std::string_view::npos || KeptInTag(static_cast<char>(high * 16 + low)))
            return false;
        i += 2;
    }
    return true;
}

// The process id as written in decimal without sign or leading zeros; nullopt for anything else.
std::optional<pid_t> ProcessId(std::string_view text)
{
    if (text.empty() || text.front() < '1' || text.front() > '9')
        return std::nullopt;
    pid_t process = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), process);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return process;
}

}  // namespace

std::string HostTag(std::string_view host)
{
    std::string tag;
    for (const char c : host) {
        if (KeptInTag(c)) {
            tag += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        tag += '%';
        tag += kHexDigits[byte >> 4];
        tag += kHexDigits[byte & 0xF];
    }
    return tag;
}

std::string ThisHostTag()
{
    // Room for the longest host name and its NUL.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name) != 0)
        name[0] = '\0';
    name[HOST_NAME_MAX] = '\0';
    return HostTag(name);
}

std::string TemporaryNamePattern(const std::string& targetName)
{
    return Prefix(targetName) + ThisHostTag() + "~" + std::to_string(::getpid()) + "~XXXXXX";
}

std::optional<TemporaryMaker> TemporaryMakerOf(const std::string& fileName, const std::string& targetName)
{
    const std::string prefix = Prefix(targetName);
    if (fileName.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    // host tag "~" process "~" six letters or digits; the tag holds no '~'.
    TemporaryMaker maker;
    const std::string_view rest = std::string_view(fileName).substr(prefix.size());
    const size_t hostEnd = rest.find('~');
    if (hostEnd == std::string_view::npos)
        return maker;
    const size_t processEnd = rest.find('~', hostEnd + 1);
    if (processEnd == std::string_view::npos || rest.size() - processEnd - 1 != kFilledIn)
        return maker;
    for (const char c : rest.substr(processEnd + 1)) {
        if (!IsLetterOrDigit(c))
            return maker;
    }
    const std::string_view tag = rest.substr(0, hostEnd);
    const std::optional<pid_t> process = ProcessId(rest.substr(hostEnd + 1, processEnd - hostEnd - 1));
    if (!IsHostTag(tag) || !process)
        return maker;
    maker.known = true;
    maker.hostTag = tag;
    maker.process = *process;
    return maker;
}
