/*
 * Tracks the clip rectangle and origin of one list run and rebuilds the context from them. A clip
 * can only shrink within a saved state, so each change goes back to the entry state and applies
 * the record anew, which also drops the colour and font set since.
 */
#include "lua_host/gui/drawing/gc_run_state.h"

#include <algorithm>
#include <cstdint>

namespace orx
{

GCRunState::GCRunState(juce::Graphics& g) : g_(g)
{
    g_.saveState();
}

GCRunState::~GCRunState()
{
    g_.restoreState();
}

void GCRunState::resetToEntryState()
{
    // Saving again at once keeps one state for the destructor to restore.
    g_.restoreState();
    g_.saveState();
}

void GCRunState::clipTo(int x, int y, int width, int height)
{
    // 64 bits, so that far-away rectangles cannot wrap around into the record.
    const std::int64_t left = std::max<std::int64_t>(std::int64_t{x} + origin_.x, clip_.x);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t{y} + origin_.y, clip_.y);
    const std::int64_t right = std::min(std::int64_t{x} + origin_.x + width, std::int64_t{clip_.x} + clip_.width);
    const std::int64_t bottom = std::min(std::int64_t{y} + origin_.y + height, std::int64_t{clip_.y} + clip_.height);
    if (right - left < 0 || bottom - top < 0)
    {
        // A later clipTo cannot regain any area from this record.
        clip_ = ClipRecord{0, 0, 0, 0};
    }
    else
    {
        clip_ = ClipRecord{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                           static_cast<int>(bottom - top)};
    }
    applyClipRecord();
}

void GCRunState::pushClip()
{
    clipStack_.push_back(clip_);
}

void GCRunState::restoreClip()
{
    if (clipStack_.empty())
    {
        return;
    }
    clip_ = clipStack_.back();
    applyClipRecord();
}

void GCRunState::translateOrigin(int dx, int dy)
{
    g_.setOrigin(dx, dy);
    origin_ += juce::Point<int>(dx, dy);
}

void GCRunState::applyClipRecord()
{
    resetToEntryState();
    // The record is in entry coordinates, so it must be applied before the origin moves.
    g_.reduceClipRegion(clip_.x, clip_.y, clip_.width, clip_.height);
    g_.setOrigin(origin_);
}

} // namespace orx
