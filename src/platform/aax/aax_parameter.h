/*
 * Keeps a parameter as one normalised number and derives the real value and its text from it on
 * request. A new value enters through UpdateNormalizedValue, which clamps and stores it; GetValue
 * runs it through the taper, and GetValueString hands that result to the display delegate. The
 * typed parameter clones the delegates it is given, so a caller may pass temporaries. The manager
 * holds parameters through their untyped interface and finds them by position or by identifier
 * text.
 */
#pragma once

// Parameters of our AAX stand-in: tapers (normalised value to real value), display delegates (real value to
// text), the typed parameter and the manager that owns an effect's parameters.

#include "platform/aax/aax_types.h"

#include <atomic>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum AAX_EParameterType : std::int32_t
{
    AAX_eParameterType_Continuous = 0,
    AAX_eParameterType_Discrete = 1,
};

template <typename T>
class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual std::unique_ptr<AAX_ITaperDelegate> Clone() const = 0;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T real) const = 0;
};

template <typename T>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T minimum, T maximum) : min_(minimum), max_(maximum) {}
    std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
    {
        return std::make_unique<AAX_CLinearTaperDelegate>(*this);
    }
    // With a range of -24..24, 0.75 gives -24 + 48 * 0.75 = 12. For an integer T the cast drops
    // the fraction: on 0..10, 0.99 gives 9, and only 1.0 reaches 10.
    T NormalizedToReal(double normalized) const override { return static_cast<T>(min_ + (max_ - min_) * normalized); }
    double RealToNormalized(T real) const override
    {
        // A range whose ends are equal would divide by zero, so it answers 0. The result is not
        // clamped: 15 on a range of 0..10 gives 1.5.
        return max_ == min_ ? 0.0 : (static_cast<double>(real) - min_) / (static_cast<double>(max_) - min_);
    }

private:
    T min_;
    T max_;
};

template <typename T>
class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
    {
        return std::make_unique<AAX_CBinaryTaperDelegate>(*this);
    }
    // The switch point itself counts as on: 0.5 gives true, 0.49 false.
    T NormalizedToReal(double normalized) const override { return static_cast<T>(normalized >= 0.5); }
    double RealToNormalized(T real) const override { return real ? 1.0 : 0.0; }
};

template <typename T>
class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual std::unique_ptr<AAX_IDisplayDelegate> Clone() const = 0;
    virtual std::string ValueToString(T value) const = 0;
};

/** A number with a fixed count of decimals. */
template <typename T>
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    explicit AAX_CNumberDisplayDelegate(int precision) : precision_(precision) {}
    std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
    {
        return std::make_unique<AAX_CNumberDisplayDelegate>(*this);
    }
    std::string ValueToString(T value) const override
    {
        // With a period whatever the host's locale; a value too long for the room shows nothing.
        char text[128];
        // to_chars writes no terminating zero, so the text is built from the range up to
        // written.ptr. With a precision of 2, 0.5 shows as "0.50".
        const auto written =
            std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::fixed, precision_);
        return written.ec == std::errc() ? std::string(text, written.ptr) : std::string();
    }

private:
    int precision_;
};

/** One text for false, another for true. */
template <typename T>
class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CBinaryDisplayDelegate(std::string falseText, std::string trueText)
        : false_(std::move(falseText)), true_(std::move(trueText))
    {}
    std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
    {
        return std::make_unique<AAX_CBinaryDisplayDelegate>(*this);
    }
    std::string ValueToString(T value) const override { return value ? true_ : false_; }

private:
    std::string false_;
    std::string true_;
};

/** A parameter as the host and the effect see it, without its value type. The normalised value is one atomic
    64-bit value: the host's thread writes it and the audio thread reads it. */
class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;

    virtual const std::string& Identifier() const = 0;
    virtual const std::string& Name() const = 0;
    virtual bool Automatable() const = 0;
    virtual double GetNormalizedValue() const = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    /** Takes a new normalised value (clamped to 0..1); effects override it to follow changes. */
    virtual void UpdateNormalizedValue(double value) = 0;
    virtual std::string GetValueString() const = 0;
    virtual std::int32_t GetNumberOfSteps() const = 0;
    virtual void SetNumberOfSteps(std::int32_t steps) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
};

template <typename T>
class AAX_CParameter : public AAX_IParameter
{
public:
    // The initialisers run in the order the fields are declared: taper_ must stand before
    // default_, which calls it, and default_ before value_, which starts from it. A default of 5
    // on a linear taper of 0..20 starts both at 0.25.
    AAX_CParameter(std::string identifier, std::string name, T defaultValue, const AAX_ITaperDelegate<T>& taper,
                   const AAX_IDisplayDelegate<T>& display, bool automatable)
        : id_(std::move(identifier)), name_(std::move(name)), taper_(taper.Clone()), display_(display.Clone()),
          automatable_(automatable), default_(taper_->RealToNormalized(defaultValue)), value_(default_)
    {}

    const std::string& Identifier() const override { return id_; }
    const std::string& Name() const override { return name_; }
    bool Automatable() const override { return automatable_; }
    double GetNormalizedValue() const override { return value_.load(std::memory_order_relaxed); }
    double GetNormalizedDefaultValue() const override { return default_; }
    void UpdateNormalizedValue(double value) override
    {
        // 1.2 is stored as 1.0 and -0.1 as 0.0. Relaxed order is enough for a value that stands
        // alone; it publishes no other data to the reading thread.
        value_.store(value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value), std::memory_order_relaxed);
    }
    std::string GetValueString() const override { return display_->ValueToString(GetValue()); }
    std::int32_t GetNumberOfSteps() const override { return steps_; }
    void SetNumberOfSteps(std::int32_t steps) override { steps_ = steps; }
    AAX_EParameterType GetType() const override { return type_; }
    void SetType(AAX_EParameterType type) override { type_ = type; }

    /** The real value: the taper applied to the normalised value. */
    T GetValue() const { return taper_->NormalizedToReal(GetNormalizedValue()); }

private:
    std::string id_;
    std::string name_;
    std::unique_ptr<AAX_ITaperDelegate<T>> taper_;
    std::unique_ptr<AAX_IDisplayDelegate<T>> display_;
    bool automatable_;
    double default_;
    std::atomic<double> value_;
    // The step count and the type are only stored and answered; neither rounds the value in
    // UpdateNormalizedValue. Both are plain fields, not atomic, so they must not change while
    // another thread reads them.
    std::int32_t steps_ = 128;
    AAX_EParameterType type_ = AAX_eParameterType_Continuous;
};

/** Owns an effect's parameters, in the order they were added. */
class AAX_CParameterManager
{
public:
    // Takes ownership. The parameters live on the heap, so pointers handed out earlier stay valid
    // when the vector grows, but adding must not overlap a lookup on another thread. Identifiers
    // are not checked for duplicates.
    void AddParameter(std::unique_ptr<AAX_IParameter> parameter) { parameters_.push_back(std::move(parameter)); }
    std::int32_t NumParameters() const { return static_cast<std::int32_t>(parameters_.size()); }
    AAX_IParameter* GetParameter(std::int32_t index) const
    {
        // Negative is tested before the cast, which would turn -1 into a huge unsigned index.
        return index >= 0 && index < NumParameters() ? parameters_[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // Compares the text, not the pointer, in the order of adding, so the first of two equal
    // identifiers wins. A null C string must be turned away by the caller, since a string_view
    // cannot be built from one.
    AAX_IParameter* GetParameterByID(std::string_view id) const
    {
        for (const auto& parameter : parameters_)
            if (parameter->Identifier() == id)
                return parameter.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<AAX_IParameter>> parameters_;
};
