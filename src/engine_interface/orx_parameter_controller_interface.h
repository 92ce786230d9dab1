#pragma once

#include <atomic>
#include <cstdint>

class OrxParameterListener;

/** Reads and writes one instance's parameters in plain units (the engine's and the scripts' values), passes the
    user's change gestures on, and tells one listener about every change it notices.

    The engine reports gestures on controls that host parameters drive through it; its holders never free it.
    A controller has at most one listener, linked both ways: whichever of the two goes first unlinks the other. */
class OrxParameterControllerInterface
{
public:
    OrxParameterControllerInterface() = default;
    /** Detaches the listener, which stays alive. */
    virtual ~OrxParameterControllerInterface();

    OrxParameterControllerInterface(const OrxParameterControllerInterface&) = delete;
    OrxParameterControllerInterface& operator=(const OrxParameterControllerInterface&) = delete;

    /** A gesture on parameter index starts or ends; the base passes nothing on. */
    virtual void BeginParameterChange(std::uint64_t index);
    virtual void EndParameterChange(std::uint64_t index);
    /** Stores a plain value; out-of-range indexes are ignored. */
    virtual void SetParameter(std::uint64_t index, float value) = 0;
    /** The plain value; 0 for out-of-range indexes. */
    virtual float GetParameter(std::uint64_t index) = 0;
    /** Tells the listener about every parameter changed since it last heard of it; the base does nothing. */
    virtual void SyncParameters();

    OrxParameterListener* GetListener() const noexcept { return listener_; }
    /** Links the listener (or none) with this controller both ways. The previous listener is detached, not
        deleted; a listener linked to another controller is detached from that one first. */
    void SetListener(OrxParameterListener* listener) noexcept;

    /** While one of these lives, gestures are not passed on and values are stored without telling the host.
        Guards nest and may be made on any thread. */
    class SuppressNotifications
    {
    public:
        explicit SuppressNotifications(OrxParameterControllerInterface& controller) noexcept : controller_(controller)
        {
            controller_.suppressCount_.fetch_add(1);
        }
        ~SuppressNotifications() { controller_.suppressCount_.fetch_sub(1); }

        SuppressNotifications(const SuppressNotifications&) = delete;
        SuppressNotifications& operator=(const SuppressNotifications&) = delete;

    private:
        OrxParameterControllerInterface& controller_;
    };

    bool AreNotificationsSuppressed() const noexcept { return suppressCount_.load() > 0; }

private:
    friend class OrxParameterListener;

    OrxParameterListener* listener_ = nullptr;
    std::atomic<std::int32_t> suppressCount_{0};
};

/** Hears about the parameter changes that its controller notices, on the thread that asked the controller. */
class OrxParameterListener
{
public:
    OrxParameterListener() = default;
    /** Detaches itself from its controller. */
    virtual ~OrxParameterListener();

    OrxParameterListener(const OrxParameterListener&) = delete;
    OrxParameterListener& operator=(const OrxParameterListener&) = delete;

    /** Parameter index (counted across all storages of the controller) has a new plain value. */
    virtual void ParameterChanged(std::uint64_t index, float value) = 0;

    /** The controller whose listener this is, or null. */
    OrxParameterControllerInterface* GetController() const noexcept { return controller_; }

private:
    friend class OrxParameterControllerInterface;

    OrxParameterControllerInterface* controller_ = nullptr;
};
