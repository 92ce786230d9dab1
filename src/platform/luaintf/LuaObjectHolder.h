#pragma once

#include <memory>
#include <utility>

#include "platform/luaintf/LuaUserdata.h"

namespace LuaIntf::detail
{

// The native side of a bound object's userdata. `object()` points at the object typed as the class whose
// metatable the userdata carries. The three kinds differ only in what collecting the userdata does.
class ObjectHolder : public UserdataObject
{
public:
    void* object() const noexcept { return object_; }
    // A read-only object: only const methods apply and property writes fail.
    bool isConst() const noexcept { return isConst_; }
    // The shared owner when the object is held by std::shared_ptr, else null.
    virtual const std::shared_ptr<void>* owner() const noexcept { return nullptr; }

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
