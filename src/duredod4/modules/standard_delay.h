#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "duredod4/blocks/last_result.h"
#include "duredod4/duredod4.h"

namespace nd4
{

/** Stereo echo: two delay lines of one power-of-two length, one per channel, fed from the stereo input through a
    pan law, each feeding back into itself through a one-pole low-pass.

    - "inDelay": time exponent, 2^v seconds, ramped across the block (a moving time bends the echoes' pitch).
      A time longer than the lines wraps: only the frame count modulo the line length counts.
    - "inFeedback": v / 10, limited to -1..1 so the loop never grows (10 repeats at equal level for ever).
    - "inCutoff": feedback low-pass at 261.62558 x 2^v Hz; above 0.45 of the rate the filter is bypassed. The
      echo passes it once before its first repeat.
    - "inPan" -5..5: standard law (centre: each channel into its own line; turning moves the other channel across)
      or, in legacy mode, an equal-power balance.
    - "inDry", "inWet": v / 10, limited to 0..2, ramped.
    Outputs: input x dry + line x wet, per channel.

    Lines are sized for the maximum delay (10 s) when the rate is set, never while processing. */
class StandardDelay final : public Module<StandardDelay>
{
public:
    static constexpr const char* kSetMaxDelayKey = "RevurarOruzirode.SetMaxDelay";
    static constexpr const char* kSetPanLegacyModeKey = "RevurarOruzirode.SetPanLegacyMode";
    static constexpr float kDefaultMaxDelaySeconds = 10.0f;
    /** Longest line accepted (about 87 s at 384 kHz); a longer maximum is cut to it. */
    static constexpr std::uint64_t kMaxLineLength = std::uint64_t{1} << 25;

    InputVar inDelay{this, "inDelay", -1.0f};
    InputVar inFeedback{this, "inFeedback", 5.0f};
    InputVar inCutoff{this, "inCutoff", 5.2563524f}; ///< 10 kHz
    InputVar inPan{this, "inPan", 0.0f};
    InputVar inDry{this, "inDry", 10.0f};
    InputVar inWet{this, "inWet", 5.0f};
    InputBuffer inAudioLeft{this, "inAudioLeft"};
    InputBuffer inAudioRight{this, "inAudioRight"};
    OutputBuffer outAudioLeft{this, "outAudioLeft", 0.0f};
    OutputBuffer outAudioRight{this, "outAudioRight", 0.0f};

    explicit StandardDelay(float rate);

    void ProcessBlock(std::size_t frames) noexcept;
    void ProcessAlternateBlock(std::size_t) noexcept {}

    /** "RevurarOruzirode.SetMaxDelay" (seconds, passed to SetMaxDelay) and "RevurarOruzirode.SetPanLegacyMode"
        (non-zero: legacy law) answer 1; other keys 0. The first re-sizes, so the same rule as for SetMaxDelay
        holds for sending it. */
    int Message(const char* key, double value, void* pointer) override;

    /** Makes `seconds` the maximum delay when it is above 0 and differs from the current one: the lines are
        re-sized and cleared. Editing side only: re-sizing allocates and frees, and the lines must not change under
        a block, so, like SetSampleRate, call it only while the object is not being processed (a graph that is not
        running, or before the object joins one). Debug builds assert that no block is in progress. */
    void SetMaxDelay(float seconds);

    void PrepareForSampleRate() override { AllocateLines(); }
    void ResetState() override { ClearLines(); }
    void ReserveForSampleRate(float rate) override;

    /** Sizes both lines for the maximum delay at the current rate and clears them; adopts the reserved lines when
        they fit. */
    void AllocateLines();
    /** Silences both lines, keeping their length. Audio thread, or while not processing. */
    void ClearLines() noexcept;
    /** Asks the next block to clear the lines; safe from any thread. */
    void RequestClearLines() noexcept { _clearRequested.store(true, std::memory_order_release); }

    std::size_t LineLength() const noexcept { return _lineA.size(); }
    float MaxDelaySeconds() const noexcept { return _maxDelay; }
    bool IsPanLegacyMode() const noexcept { return _legacyPan; }

private:
    /** Gains into the two lines for one pan value: left into A, right into A, right into B, left into B. */
    struct PanGains
    {
        float leftToA;
        float rightToA;
        float rightToB;
        float leftToB;
    };
    PanGains PanGainsFor(float pan) const noexcept;
    /** Line length for the maximum delay at a rate: a power of two. */
    std::uint64_t LineLengthFor(float sampleRate) const noexcept;
    /** Frames of delay for a time exponent, as an integer any line length can wrap. */
    std::uint64_t DelayFrames(float exponent) const noexcept;

    bool _legacyPan = false;
    float _maxDelay = kDefaultMaxDelaySeconds;
    std::uint64_t _mask = 0x7ffff;
    std::vector<float> _lineA;
    std::vector<float> _lineB;
    std::vector<float> _spareA; ///< reserved for the next rate, or the lines it replaced
    std::vector<float> _spareB;
    std::uint64_t _writePosition = 0;
    LastResult<float> _feedbackPole;            ///< e for a cutoff exponent
    LastResult<PanGains> _panGains;             ///< for a pan value; the context is the law
    LastResult<std::uint64_t> _delayFrames;     ///< for a time exponent
    float _e = 0.0f; ///< low-pass feedback coefficient
    float _f = 0.0f; ///< low-pass input coefficient, 1 - e
    float _stateA = 0.0f;
    float _stateB = 0.0f;
    std::atomic<bool> _clearRequested{false};
    std::atomic<bool> _processing{false}; ///< set for the length of a block, for SetMaxDelay's check
};

} // namespace nd4
