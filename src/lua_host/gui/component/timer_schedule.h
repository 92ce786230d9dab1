#pragma once

namespace orx
{

/** When the scripts' timer calls are due. The component's framework timer ticks every 10 ms; the scripts choose
    their own interval, which this schedule turns into a number of calls per tick. A late tick makes up for at most
    three missed intervals at once; the rest of the delay stays in the lag and is made up over the next ticks. */
class TimerSchedule
{
public:
    static constexpr int kMaxCatchUp = 3;

    /** Interval in milliseconds (≤ 0: no calls); the first interval counts from `now`. */
    void Restart(double interval, double now) noexcept
    {
        interval_ = interval;
        lastTick_ = now;
        lag_ = 0.0;
    }

    /** The number of calls due at `now` (0 to kMaxCatchUp + 1); a tick with calls becomes the last tick. */
    int TakeDueCalls(double now) noexcept;

    /** True when calls would be due at `now`, without serving them. */
    bool IsDue(double now) const noexcept { return interval_ > 0.0 && now >= DueTime(); }

    double Interval() const noexcept { return interval_; }
    double Lag() const noexcept { return lag_; }
    double LastTick() const noexcept { return lastTick_; }

private:
    double DueTime() const noexcept { return lastTick_ - lag_ + interval_; }

    double interval_ = 1000.0 / 30.0;
    double lastTick_ = 0.0;
    double lag_ = 0.0;
};

} // namespace orx
