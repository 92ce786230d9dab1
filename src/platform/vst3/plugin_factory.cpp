/*
 * Answers a host's queries about the library's classes from a list fixed at construction, and
 * makes instances of them. A host counts the classes, reads their records by index, then hands a
 * record's class id to createInstance, which calls the matching entry's create function. Only the
 * atomic reference count changes after construction.
 */
#include "platform/vst3/plugin_factory.h"

#include <cstring>
#include <utility>

using namespace Steinberg;

namespace kx4::vst3
{

PluginFactory::PluginFactory(const PFactoryInfo& info, std::vector<FactoryClass> classes)
    : info_(info), classes_(std::move(classes))
{
}

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        // The caller owns this new reference and gives it back through release().
        addRef();
        *object = static_cast<IPluginFactory2*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef()
{
    return ++references_;
}

uint32 PLUGIN_API PluginFactory::release()
{
    // Never below 1: the factory stays as long as its library.
    uint32 count = references_.load();
    // A failed exchange reloads count, so the limit is tested again on the current value. From 3
    // the count drops to 2 and 2 is returned; at 1 nothing is written and 1 is returned.
    while (count > 1 && !references_.compare_exchange_weak(count, count - 1))
    {
    }
    return count > 1 ? count - 1 : 1;
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = info_;
    return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses()
{
    return static_cast<int32>(classes_.size());
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    // The older record is built from the first four fields of the stored PClassInfo2.
    const PClassInfo2& source = classes_[static_cast<std::size_t>(index)].info;
    *info = PClassInfo(source.cid, source.cardinality, source.category, source.name);
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (info == nullptr || index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = classes_[static_cast<std::size_t>(index)].info;
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (cid == nullptr || iid == nullptr)
        return kInvalidArgument;
    for (const FactoryClass& entry : classes_)
    {
        // Ids are compared as 16 raw bytes, not as text; with duplicate ids the first entry wins.
        if (!FUnknownPrivate::iidEqual(cid, entry.info.cid))
            continue;
        FUnknown* instance = entry.create(nullptr);
        if (instance == nullptr)
            return kOutOfMemory;
        const tresult result = instance->queryInterface(iid, object);
        instance->release(); // the answer holds the only reference left, or the instance goes
        if (result != kResultOk)
            *object = nullptr;
        // Whatever error the instance's query gave, the host sees kNoInterface, as for an unknown
        // class id.
        return result == kResultOk ? kResultOk : kNoInterface;
    }
    return kNoInterface;
}

} // namespace kx4::vst3
