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

bool ListTemporaryFile(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    if (text.empty() || text.size() >= PATH_MAX)
        return false;
    for (Slot& slot : slots) {
        if (slot.used)
            continue;
        std::memcpy(slot.path, text.c_str(), text.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return true;
    }
    return false;
}

void UnlistTemporaryFile(const std::filesystem::path& path)
{
    for (Slot& slot : slots) {
        if (slot.used && path.native() == slot.path) {
            slot.used = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            return;
        }
    }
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
