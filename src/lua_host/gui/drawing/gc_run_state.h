#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace orx
{

/** The clip and origin model of one run of a drawing list.

    On construction the context's state (clip, origin and transform, fill, opacity, font) is saved as the entry
    state; the destructor restores it, so the context comes back unchanged however the run ends. Between two
    operations exactly one level is saved for the run.

    The interpreter tracks its own origin (the sum of all translations) and clip record (in the coordinates of the
    list's start), so that clip operations can reset the context to the entry state and re-apply both. */
class GCRunState
{
public:
    /** An integer rectangle in the coordinates of the list's start. */
    struct ClipRecord
    {
        int x = 0;
        int y = 0;
        int width = 20000;
        int height = 20000;
    };

    explicit GCRunState(juce::Graphics& g);
    ~GCRunState();
    GCRunState(const GCRunState&) = delete;
    GCRunState& operator=(const GCRunState&) = delete;

    /** Returns the context to the entry state and saves that again at once. */
    void resetToEntryState();

    /** Intersects the clip record with (x, y, width, height), shifted by the origin; a rectangle with no overlap
        makes the record (0, 0, 0, 0). Then applies the record. */
    void clipTo(int x, int y, int width, int height);
    /** Pushes a copy of the clip record. */
    void pushClip();
    /** Makes the top pushed record (which stays pushed) the clip record and applies it; nothing without one. */
    void restoreClip();
    /** Moves the context's origin and the interpreter's by (dx, dy). */
    void translateOrigin(int dx, int dy);

    const ClipRecord& clipRecord() const { return clip_; }
    juce::Point<int> origin() const { return origin_; }

private:
    // Resets to the entry state, clips to the record and moves the origin back to the interpreter's.
    void applyClipRecord();

    juce::Graphics& g_;
    juce::Point<int> origin_;
    ClipRecord clip_;
    std::vector<ClipRecord> clipStack_;
};

} // namespace orx
