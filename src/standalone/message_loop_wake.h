#pragma once

namespace orx
{

/** Wakes the program's message loop so that it sees a request to end.

    The framework's loop on Linux sleeps in poll() until one of its files has something to read, and looks at the
    quit request only after a wake-up that delivered something. A quit asked for from inside a question's own loop
    is taken by the delivery that ran the question, and that delivery can come back saying it delivered nothing
    (the nested loop reused its list of callbacks): the loop then sleeps again, and once quit is asked no message
    can be posted to wake it, so the program stayed until the next X event, a moved pointer. A file of its own,
    written here, wakes it.

    Message thread only: made, woken and destroyed there. */
class MessageLoopWake
{
public:
    MessageLoopWake();
    ~MessageLoopWake();
    MessageLoopWake(const MessageLoopWake&) = delete;
    MessageLoopWake& operator=(const MessageLoopWake&) = delete;

    /** The loop wakes, at once or as soon as it sleeps next. */
    void wake() noexcept;

private:
    int fd_ = -1;
};

} // namespace orx
