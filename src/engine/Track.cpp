#include "engine/Track.h"

#include <climits>
#include <cmath>

namespace {

// Nearest frame, halves to even, held inside the int range.
int RoundToFrame(float time)
{
    const float rounded = std::nearbyint(time);
    if (rounded >= 2147483648.0f)
        return INT_MAX;
    if (rounded < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(rounded);
}

KeyBase* PreviousOr(KeyBase* key, KeyBase* fallback)
{
    return key->previous != nullptr ? key->previous : fallback;
}

} // namespace

int Track::Insert(KeyBase* key, int frame)
{
    if (key == nullptr || frame < 0 || key->owner != nullptr)
        return 0;
    key->frame = frame;
    key->owner = this;
    if (first_ == nullptr) {
        key->previous = nullptr;
        key->next = nullptr;
        first_ = key;
        last_ = key;
        return 1;
    }
    // Files list their keys in frame order: a key at or after the last one's frame goes straight to the end,
    // where the walk below would also put it.
    KeyBase* after = nullptr;
    if (frame < last_->frame) {
        after = first_;
        while (after != nullptr && after->frame <= frame)
            after = after->next;
    }
    if (after == nullptr) {
        key->previous = last_;
        key->next = nullptr;
        last_->next = key;
        last_ = key;
    } else if (after == first_) {
        key->previous = nullptr;
        key->next = first_;
        first_->previous = key;
        first_ = key;
    } else {
        key->previous = after->previous;
        key->next = after;
        after->previous->next = key;
        after->previous = key;
    }
    return 1;
}

int Track::Remove(KeyBase* key)
{
    if (key == nullptr || key->owner != this || first_ == nullptr)
        return 0;
    KeyBase* found = first_;
    while (found != nullptr && found != key)
        found = found->next;
    if (found == nullptr)
        return 0;
    if (key->previous != nullptr)
        key->previous->next = key->next;
    else
        first_ = key->next;
    if (key->next != nullptr)
        key->next->previous = key->previous;
    else
        last_ = key->previous;
    key->owner = nullptr;
    key->next = nullptr;
    key->previous = nullptr;
    return 1;
}

int Track::Evaluate(float time)
{
    if (interpolator_ == nullptr || first_ == nullptr || last_ == nullptr || !std::isfinite(time))
        return 0;
    int frame = RoundToFrame(time);
    if (frame >= last_->frame) {
        if (loop_ == 0) {
            interpolator_->Interpolate(last_, last_, last_, last_, 0.0f);
            return 1;
        }
        // The period is one frame short of the last key's frame; the looping scenes were made that way.
        const int period = last_->frame - 1;
        if (period == 0)
            return 0;
        frame = frame % period;
    }
    if (first_ == last_) {
        interpolator_->Interpolate(last_, last_, last_, last_, 0.0f);
        return 1;
    }
    KeyBase* next = first_;
    while (next != nullptr && next->frame <= frame)
        next = next->next;
    KeyBase* prev;
    KeyBase* pp;
    KeyBase* ppp;
    if (loop_ == 0) {
        if (next == nullptr) {
            next = last_;
            prev = last_;
        } else {
            prev = PreviousOr(next, first_);
        }
        pp = PreviousOr(prev, first_);
        ppp = PreviousOr(pp, first_);
    } else {
        if (next == nullptr) {
            prev = last_;
            next = first_;
        } else {
            prev = PreviousOr(next, last_);
        }
        pp = PreviousOr(prev, last_);
        ppp = PreviousOr(pp, last_);
    }
    float span = static_cast<float>(next->frame - prev->frame);
    if (span < 0.0f)
        span = span + static_cast<float>(last_->frame);
    // Before the first key there is no segment to interpolate in: the first key's value holds.
    if (span == 0.0f) {
        interpolator_->Interpolate(next, next, next, next, 0.0f);
        return 1;
    }
    const float t = (time - static_cast<float>(prev->frame)) / span;
    interpolator_->Interpolate(ppp, pp, prev, next, t);
    return 1;
}
