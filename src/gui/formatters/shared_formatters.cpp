/*
 * Gathers the addresses of the shared formatter instances in one fixed table and hands out a
 * reference to it. The instances are the inline variables of the header, so an entry here equals
 * the pointer a control gets from &sharedFormatter for the same class.
 */
#include "gui/formatters/shared_formatters.h"

namespace VoltariumGUI
{

using nd4::units::LinearScale;

const std::array<ValueFormatter*, kSharedFormatterCount>& GetSharedFormatters()
{
    // Constant initialization means the first call constructs nothing. The entries must match
    // kSharedFormatterCount and the order given in the header: one too many does not compile, but
    // one too few leaves a null pointer at the end.
    static constinit const std::array<ValueFormatter*, kSharedFormatterCount> formatters = {
        &sharedFormatter<PlainFormatter<2>>,
        &sharedFormatter<VoltsFormatter>,
        &sharedFormatter<DecibelsLin5VFormatter>,
        &sharedFormatter<DecibelsLin10VFormatter>,
        &sharedFormatter<DecibelsLin5VWithPolarityInversionFormatter>,
        &sharedFormatter<DecibelsExpFormatter>,
        &sharedFormatter<HertzFormatter<nd4::units::Hertz>>,
        &sharedFormatter<HertzFormatter<nd4::units::LowHertz>>,
        &sharedFormatter<LinearHertzFine>,
        &sharedFormatter<BPMFormatter>,
        &sharedFormatter<PercentFormatter<LinearScale<5, 2>>>,
        &sharedFormatter<PercentFormatter<LinearScale<5, 1>>>,
        &sharedFormatter<PercentFormatter<LinearScale<10, 1>>>,
        &sharedFormatter<PercentFormatterHighRes<LinearScale<5, 1>>>,
        &sharedFormatter<Cents5VPerSemitoneFormatter>,
        &sharedFormatter<StandardTuning5VPerSemitoneFormatter>,
        &sharedFormatter<ResonanceFormatter>,
        &sharedFormatter<NoteFormatter>,
        &sharedFormatter<SecondsFormatter>,
        &sharedFormatter<SecondsAndMillisFormatter>,
        &sharedFormatter<MixMiddle50Formatter>,
        &sharedFormatter<MixMiddle100Formatter>,
        &sharedFormatter<BalanceMiddle100Formatter>,
        &sharedFormatter<BalanceMiddle100InvertedFormatter>,
        &sharedFormatter<PanFormatter>,
        &sharedFormatter<KnobPercentFormatter2>,
    };
    return formatters;
}

} // namespace VoltariumGUI
