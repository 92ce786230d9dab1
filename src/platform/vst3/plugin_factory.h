#pragma once

// The class factory a VST 3 plug-in library hands its host: the vendor's details and one or more classes, each
// with the function that makes its instances. JUCE's SDK subset leaves the factory out.

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>
#include <vector>

namespace kx4::vst3
{

/** Makes a new instance of a class; answers it as FUnknown with one reference, or null. */
using CreateInstanceFunction = Steinberg::FUnknown* (*)(void* context);

struct FactoryClass
{
    Steinberg::PClassInfo2 info;
    CreateInstanceFunction create;
};

/** IPluginFactory2 over a fixed list of classes. It lives as long as its library is loaded: the count of references
    is kept for the host's sake, but the last release does not delete it. */
class PluginFactory final : public Steinberg::IPluginFactory2
{
public:
    PluginFactory(const Steinberg::PFactoryInfo& info, std::vector<FactoryClass> classes);
    virtual ~PluginFactory() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** object) override;
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;

private:
    const Steinberg::PFactoryInfo info_;
    const std::vector<FactoryClass> classes_;
    std::atomic<Steinberg::uint32> references_{1};
};

} // namespace kx4::vst3
