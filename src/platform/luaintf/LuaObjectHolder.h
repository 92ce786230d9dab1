#pragma once

#include <memory>
#include <utility>

#include "platform/luaintf/LuaUserdata.h"

namespace LuaIntf
{

// Watches one object that native code owns and may delete while Lua still refers to it (see Watched).
class ObjectWatch
{
public:
    virtual ~ObjectWatch() = default;
    virtual bool deleted() const noexcept = 0;
};

// What a bound function returns to hand Lua a reference to an object that native code owns and may delete: every
// later use of the value checks `watch` and raises "the <Class> has been deleted" instead of reaching the object.
template <class T>
struct Watched
{
    T* object = nullptr;
    std::unique_ptr<ObjectWatch> watch;
};

} // namespace LuaIntf

namespace LuaIntf::detail
{

// The native side of a bound object's userdata. `object()` points at the object typed as the class whose
// metatable the userdata carries. The kinds differ in what collecting the userdata does; a watched reference also
// stops being usable once its object is deleted.
class ObjectHolder : public UserdataObject
{
public:
    void* object() const noexcept { return object_; }
    // A read-only object: only const methods apply and property writes fail.
    bool isConst() const noexcept { return isConst_; }
    // The shared owner when the object is held by std::shared_ptr, else null.
    virtual const std::shared_ptr<void>* owner() const noexcept { return nullptr; }
    // True once native code has deleted the object: the reference must not be followed any more.
    virtual bool objectDeleted() const noexcept { return false; }

protected:
    ObjectHolder(void* object, bool isConst) noexcept : object_(object), isConst_(isConst) {}
    void setObject(void* object) noexcept { object_ = object; }

private:
    void* object_;
    bool isConst_;
};

// A plain reference: collecting it leaves the object alone; its owner decides its lifetime.
class ReferenceHolder final : public ObjectHolder
{
public:
    ReferenceHolder(void* object, bool isConst) noexcept : ObjectHolder(object, isConst) {}
};

// A reference to an object that native code deletes when it chooses; the watch tells when it has.
class WatchedHolder final : public ObjectHolder
{
public:
    WatchedHolder(void* object, bool isConst, std::unique_ptr<ObjectWatch> watch) noexcept
        : ObjectHolder(object, isConst), watch_(std::move(watch))
    {}
    bool objectDeleted() const noexcept override { return watch_ == nullptr || watch_->deleted(); }

private:
    std::unique_ptr<ObjectWatch> watch_;
};

// Shared ownership: collecting it releases Lua's share.
class SharedHolder final : public ObjectHolder
{
public:
    SharedHolder(std::shared_ptr<void> owner, void* object, bool isConst) noexcept
        : ObjectHolder(object, isConst), owner_(std::move(owner))
    {}
    const std::shared_ptr<void>* owner() const noexcept override { return &owner_; }

private:
    std::shared_ptr<void> owner_;
};

// A copy held inside the userdata: collecting it destroys the copy.
template <class T>
class ValueHolder final : public ObjectHolder
{
public:
    template <class... Args>
    explicit ValueHolder(Args&&... args) : ObjectHolder(nullptr, false), value_(std::forward<Args>(args)...)
    {
        setObject(&value_);
    }

private:
    T value_;
};

} // namespace LuaIntf::detail
