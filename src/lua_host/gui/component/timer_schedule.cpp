/*
 * Turns how late a tick is into a number of script timer calls.
 */
#include "lua_host/gui/component/timer_schedule.h"

#include <algorithm>
#include <cmath>

namespace orx
{

int TimerSchedule::TakeDueCalls(double now) noexcept
{
    if (!IsDue(now))
        return 0;
    const double late = now - DueTime();
    const int missed = static_cast<int>(std::min(std::floor(late / interval_), static_cast<double>(kMaxCatchUp)));
    // At interval 10 and 57 late: 3 missed, lag 27, 4 calls.
    lag_ = late - interval_ * missed;
    lastTick_ = now;
    return missed + 1;
}

} // namespace orx
