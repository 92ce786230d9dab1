#pragma once

#include <string>

namespace VoltariumGUI
{

class MMPCSource;

/** The control side of linked controls (see mmpc_source.h). A control without a source takes part in nothing;
    the panel sets the source when it registers its controls. */
class MMPCControl
{
public:
    /** The control's identifier within its panel: the same control on every panel of one module type has the
        same identifier, and no other control of that type shares it. A definition control answers its
        record's id, followed by ":" and the modulation index when that is not 0 ("cutoff", "cutoff:2"). Any
        other control must override this; the default reports it and answers "!!unknown!!". */
    virtual std::string MMPCGetControlId();
    virtual double MMPCGetValue() = 0;
    /** Sets the value as if the user had set it, with notification, so the module and automation follow. */
    virtual void MMPCApplyValue(double value) = 0;

    /** Forward a continuous change of this control to the source, when there is one. */
    void StartContinuous();
    void UpdateContinuous(double value);
    /** A discrete change of this control to `value` has just happened: while the link modifier is held, the
        linked controls get the same value. */
    void MMPCSetValue(double value);

    void SetMMPCSource(MMPCSource* source) noexcept { _source = source; }
    MMPCSource* GetMMPCSource() const noexcept { return _source; }

protected:
    MMPCControl() = default;
    ~MMPCControl() = default;
    MMPCControl(const MMPCControl&) = delete;
    MMPCControl& operator=(const MMPCControl&) = delete;

private:
    MMPCSource* _source = nullptr;
};

} // namespace VoltariumGUI
