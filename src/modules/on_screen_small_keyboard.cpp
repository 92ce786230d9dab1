// The hidden on-screen keyboard ("OnScreenSmallKeyboard") over nd4::OnScreenSmallKeyboard.

#include <cstddef>

#include "core/module.h"
#include "core/module_registration.h"
#include "duredod4/modules/on_screen_small_keyboard.h"

namespace VoltariumModules
{

/** Two octaves of mouse-played keys, one octave below middle C upward (notes 48 to 71 at octave 0), sent as MIDI
    to the MIDI input merge. The octave shift is not saved. */
class OnScreenSmallKeyboard : public Voltarium::ModuleWrapper<nd4::OnScreenSmallKeyboard>
{
public:
    static constexpr int kBaseOctave = -1;

    explicit OnScreenSmallKeyboard(Voltarium::SynthState& owner) : ModuleWrapper<nd4::OnScreenSmallKeyboard>(owner)
    {
        GetDSP().SetBaseOctave(kBaseOctave);
    }

    void FillIO() override
    {
        nd4::OnScreenSmallKeyboard& dsp = GetDSP();
        for (nd4::InputVar& key : dsp.inNoteSwitch)
        {
            DeclareButton("", key);
        }
        DeclareButton("Oct -", dsp.inOctaveDown);
        DeclareButton("Oct +", dsp.inOctaveUp);
        for (nd4::OutputLed& led : dsp.outOctaveLed)
        {
            DeclareLed("", led);
        }
        DeclareMidiOutput("", dsp.outMidi);
    }
};

namespace
{

const Voltarium::ModuleRegistration onScreenSmallKeyboardRegistration([](Voltarium::ModuleFactory& factory) {
    factory.RegisterModuleType(&Voltarium::CreateModuleObject<OnScreenSmallKeyboard>, "OnScreenSmallKeyboard",
                               "On-Screen Keyboard", "On-Screen Keyboard", "_INTERNAL_", {"_SPECIAL_"}, 1);
});

} // namespace

} // namespace VoltariumModules
