#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/module_io.h"

// Links from host parameters (numbers from 0 to 1) to the control values of module inputs, one handler per patch
// document.
//
// A link holds the address of a CV input's own value and that input's description, whose range, square-law kind
// or value list convert between the host's 0..1 and the control's units. The links are made on the message thread
// while the document is built; once the document runs, SetParameter and GetParameter may come from any host thread
// and only read the links and read or write one float.

namespace Voltarium
{

class AutomationHandler
{
public:
    /** Receives the user's gestures on linked controls, for the host. */
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void BeginParameterChange(std::uint64_t index) = 0;
        virtual void EndParameterChange(std::uint64_t index) = 0;
        virtual void ParameterChanged(std::uint64_t index, double value) = 0;
    };

    struct AutomationLink
    {
        float* value = nullptr;              ///< the linked control value; null when unlinked
        const VarInputDesc* range = nullptr; ///< how to convert; may be null (then host 1.0 is 10)
    };

    /** What GetParameterIndex answers for a value that no parameter links. */
    static constexpr std::uint64_t kNoParameter = ~std::uint64_t{0};
    /** Indexes from here on are refused by AddLink: they cannot be host parameters. */
    static constexpr std::uint64_t kMaxLinks = 65536;

    /** Links the parameter to value (replacing any link it had); a null value unlinks it. Linking a value that
        another parameter already links reports an error: both parameters then write the value, and the value
        answers to the newer one. */
    void AddLink(std::uint64_t index, float* value, const VarInputDesc* range);

    /** Writes the host value x (0..1) into the linked value; nothing for an unlinked index. */
    void SetParameter(std::uint64_t index, float x) const noexcept;
    /** The linked value as a host value 0..1; 0 for an unlinked index. */
    float GetParameter(std::uint64_t index) const noexcept;
    /** The parameter that links this value, or kNoParameter. */
    std::uint64_t GetParameterIndex(const float* value) const noexcept;

    /** Size of the link table: indexes below it may be linked. */
    std::size_t GetNumLinks() const noexcept { return _links.size(); }
    /** The link at index; an empty link past the end. */
    AutomationLink GetLink(std::uint64_t index) const noexcept;

    void SetDelegate(Delegate* delegate) noexcept { _delegate = delegate; }
    Delegate* GetDelegate() const noexcept { return _delegate; }

    /** Gestures of the control that owns a linked value, passed to the delegate with the parameter index. Values
        that no parameter links, or a missing delegate, make them do nothing. currentValue is converted to 0..1
        through the link's range. */
    void ReportBeginChange(const float* value) const;
    void ReportValueChanged(const float* value, float currentValue) const;
    void ReportEndChange(const float* value) const;

    /** Host value 0..1 to control units. A value list of two or more entries selects an entry (a host value that
        is not a number selects the first); otherwise a set range maps linearly, or through the square of x for a
        square-law knob; without a range or without a description the result is x * 10. */
    static float NormalizedToValue(float x, const VarInputDesc* range) noexcept;
    /** Control units to host value 0..1, the inverse of NormalizedToValue; values outside the range read as 0 or
        1, and a value between the entries of a list reads as the position of the entries below it. */
    static float ValueToNormalized(float v, const VarInputDesc* range) noexcept;

private:
    std::vector<AutomationLink> _links;
    std::unordered_map<const float*, std::uint64_t> _indexByValue;
    Delegate* _delegate = nullptr;
};

} // namespace Voltarium
