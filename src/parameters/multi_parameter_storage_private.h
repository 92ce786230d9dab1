#pragma once

#include "parameters/multi_parameter_storage.h"
#include "parameters/parameter_values.h"

/** The engine parameters that the host does not see: values only, no host to tell. Names up to 64 bytes, value
    texts up to 32. */
class MultiParameterStoragePrivate final : public MultiParameterStorage
{
public:
    MultiParameterStoragePrivate();

    void Resize(std::uint64_t count) override;
    float GetValue(std::uint64_t index) const noexcept override { return values_.Get(index); }
    void SetValue(std::uint64_t index, float value) noexcept override { values_.Set(index, value); }
    void SetValueAutomated(std::uint64_t index, float value) override { SetValue(index, value); }
    void BeginEdit(std::uint64_t) override {}
    void EndEdit(std::uint64_t) override {}
    void InfoChanged() override {}
    void ValuesChanged() override {}

private:
    ParameterValues values_;
};
