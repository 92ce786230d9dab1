// The "Compare" module over nd4::Compare.

#include "duredod4/modules/compare.h"
#include "core/module.h"
#include "core/module_registration.h"

namespace VoltariumModules
{

class Compare : public Voltarium::ModuleWrapper<nd4::Compare>
{
public:
    explicit Compare(Voltarium::SynthState& owner) : ModuleWrapper<nd4::Compare>(owner) {}

    void FillIO() override
    {
        // Output i is labelled as the comparison of inputs i and i + 1, so four inputs give three
        // compare outputs: index 1 is "B>C", over inputs 1 and 2. Keep the label and both indices
        // in step when editing.
        nd4::Compare& dsp = GetDSP();
        DeclareAudioInput("In A", dsp.inSignal[0]);
        DeclareAudioInput("In B", dsp.inSignal[1]);
        DeclareAudioInput("In C", dsp.inSignal[2]);
        DeclareAudioInput("In D", dsp.inSignal[3]);
        DeclareAudioOutput("A>B", dsp.outCompare[0]);
        DeclareLed("A>B", dsp.outCompareLed[0]);
        DeclareAudioOutput("B>C", dsp.outCompare[1]);
        DeclareLed("B>C", dsp.outCompareLed[1]);
        DeclareAudioOutput("C>D", dsp.outCompare[2]);
        DeclareLed("C>D", dsp.outCompareLed[2]);
        // These five outputs have no LED, unlike the compare outputs above.
        DeclareAudioOutput("Min", dsp.outMin);
        DeclareAudioOutput("Low Mid", dsp.outLowMid);
        DeclareAudioOutput("High Mid", dsp.outHighMid);
        DeclareAudioOutput("Max", dsp.outMax);
        DeclareAudioOutput("Delta", dsp.outDelta);

        // Neighbours are linked pairwise into a chain, which takes one call fewer than there are
        // jacks: three for the four inputs, two for the three compare outputs. The remaining
        // outputs join no chain.
        SetupMultiChannel(dsp.inSignal[0], dsp.inSignal[1]);
        SetupMultiChannel(dsp.inSignal[1], dsp.inSignal[2]);
        SetupMultiChannel(dsp.inSignal[2], dsp.inSignal[3]);
        SetupMultiChannel(dsp.outCompare[0], dsp.outCompare[1]);
        SetupMultiChannel(dsp.outCompare[1], dsp.outCompare[2]);
    }
};

namespace
{

// The factory gets a pointer to the CreateModuleObject instance for this class, so no module is
// built at registration.
const Voltarium::ModuleRegistration compareRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<Compare>, "Compare", "Compare", "Compare", "Voltarium",
                               {"Signal Processors"}, 1);
});

} // namespace

} // namespace VoltariumModules
