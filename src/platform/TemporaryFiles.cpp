/*
 * Keeps a fixed table of eight path buffers, each with a used flag, so a signal handler can find
 * and unlink this process's temporary files without allocating. ListTemporaryFile claims the first
 * free slot, UnlistTemporaryFile frees the slot holding a path, and RemoveTemporaryFiles unlinks
 * every used one.
 */
#include "platform/TemporaryFiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// A build replaces one file at a time; a few more leave room for callers that keep two open.
constexpr int kSlots = 8;

struct Slot {
    volatile std::sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};

Slot slots[kSlots];

}  // namespace

char* ListTemporaryFile(std::string_view pattern)
{
    if (pattern.empty() || pattern.size() >= PATH_MAX || pattern.find('\0') != std::string_view::npos)
        return nullptr;
    for (Slot& slot : slots) {
        if (slot.used)
            continue;
        std::memcpy(slot.path, pattern.data(), pattern.size());
        slot.path[pattern.size()] = '\0';
        // The fence keeps the path writes ahead of marking the slot used, so a handler never
        // unlinks a half-written path.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return slot.path;
    }
    return nullptr;
}

void UnlistTemporaryFile(std::string_view path)
{
    for (Slot& slot : slots) {
        if (slot.used && path == slot.path) {
            slot.used = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            return;
        }
    }
}

bool IsListedTemporaryName(std::string_view fileName)
{
    for (const Slot& slot : slots) {
        const std::string_view path = slot.path;
        // The name must be the whole path or follow a '/', so "b.tmp" does not match
        // "/dir/ab.tmp".
        if (slot.used && path.size() >= fileName.size() && path.substr(path.size() - fileName.size()) == fileName &&
            (path.size() == fileName.size() || path[path.size() - fileName.size() - 1] == '/'))
            return true;
    }
    return false;
}

void RemoveTemporaryFiles() noexcept
{
    for (Slot& slot : slots) {
        if (!slot.used)
            continue;
        ::unlink(slot.path);
        slot.used = 0;
    }
}
