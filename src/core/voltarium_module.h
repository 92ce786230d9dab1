#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/module_io.h"
#include "core/module_ports.h"
#include "core/module_user_values.h"
#include "core/rc.h"
#include "core/shared_value.h"
#include "duredod4/duredod4.h"

namespace Voltarium
{

class SynthState;

/** The engine side of one module of a patch: owns one nd4 DSP object (through ModuleWrapper), declares the
    module's front panel and keeps the values the user edits on it.

    A module class declares its I/O once, in FillIO, with the Declare operations below; the I/O is fixed from then
    on. Each I/O has a port name (the name its nd4 object registered, the key of every lookup, saved value and
    connection) and a display name (the text given to its Declare call, only stored). The tables are keyed by io id,
    the port's byte offset in the nd4 object.

    Everything else reads the tables through the Get... views below; which ports exist is fixed by FillIO, and
    afterwards only values, connection fields and source pointers change (the graph rewires the input
    descriptions through the non-const views).

    Diagnostics go to the standard error stream; nothing here throws on bad names. Declaring a port that its nd4
    object never registered is a programming error: the registry lookup throws std::out_of_range. */
class Module : public RC
{
public:
    using UserValues = Voltarium::UserValues;
    using LoadResult = Voltarium::LoadResult;

    ~Module() override;

    // ---------------------------------------------------------------------------------------------------------
    // Overridable behaviour

    /** Called once by the module factory after the type name and state version are set. Default: nothing. */
    virtual void PostCreate();

    /** Called by the patch reader after a patch's connections exist, for a module whose saved record carried an
        older state version. Default: nothing. */
    virtual void SetupUpgradedModuleAfterConnections(SynthState& state, unsigned savedVersion);

    /** Converts a record of an older state version. Default: returns the record unchanged (moved). */
    virtual UserValues UpgradeUserValues(UserValues& saved);

    /** Adds the module's own strings to a record being taken. Default: nothing. */
    virtual void SaveStrings(std::unordered_map<std::string, std::string>& strings);

    /** Adds the module's own bytes to a record being taken. Default: nothing. */
    virtual void SaveData(std::vector<char>& data);

    /** Takes strings back; true when loaded. Default: true only for an empty map. */
    virtual bool LoadStrings(const std::unordered_map<std::string, std::string>& strings);

    /** Takes bytes back; true when loaded. Default: true only for no bytes. */
    virtual bool LoadData(const std::vector<char>& data);

    // ---------------------------------------------------------------------------------------------------------
    // Saved values

    /** The user values of the module: own value and four amounts per CV input, attenuator per audio input,
        then SaveStrings and SaveData. */
    UserValues GetUserValues();

    /** Applies a record by port name, upgrading an older one first; see LoadResult for the outcome. */
    LoadResult LoadUserValues(const UserValues& saved);

    // ---------------------------------------------------------------------------------------------------------
    // Declarations, called only from FillIO. Each returns the stored description; a port declared twice keeps
    // its first description (only a control declaration changes its control fields).

    VarInputDesc& DeclareCVInput(const std::string& displayName, nd4::InputVar& port);
    AudioInputDesc& DeclareAudioInput(const std::string& displayName, nd4::InputBuffer& port);
    MidiInputDesc& DeclareMidiInput(const std::string& displayName, nd4::InputMidi& port);
    CVOutputDesc& DeclareCVOutput(const std::string& displayName, nd4::OutputVar& port);
    LedDesc& DeclareLed(const std::string& displayName, nd4::OutputLed& port);
    AudioOutputDesc& DeclareAudioOutput(const std::string& displayName, nd4::OutputBuffer& port);
    MidiOutputDesc& DeclareMidiOutput(const std::string& displayName, nd4::OutputMidi& port);

    /** CV inputs with a panel control; none changes the input's own value. */
    VarInputDesc& DeclareKnob(const std::string& displayName, nd4::InputVar& port, float minimum, float maximum);
    VarInputDesc& DeclareKnob(const std::string& displayName, nd4::InputVar& port, float minimum, float maximum,
                              float defaultValue);
    VarInputDesc& DeclareSquareLawKnob(const std::string& displayName, nd4::InputVar& port, float minimum,
                                       float maximum);
    VarInputDesc& DeclareSquareLawKnob(const std::string& displayName, nd4::InputVar& port, float minimum,
                                       float maximum, float defaultValue);
    VarInputDesc& DeclarePanKnob(const std::string& displayName, nd4::InputVar& port, float minimum, float maximum,
                                 float defaultValue);
    VarInputDesc& DeclareButton(const std::string& displayName, nd4::InputVar& port);
    VarInputDesc& DeclareSelector(const std::string& displayName, nd4::InputVar& port,
                                  const std::vector<float>& values);
    /** A selector over {0, 10}. */
    VarInputDesc& DeclareTwoPositionSwitch(const std::string& displayName, nd4::InputVar& port);

    /** Both elements of a two-element audio port array, as displayName + " 1" and displayName + " 2". */
    template <typename PortArray>
    void DeclareStereoAudioInput(const std::string& displayName, PortArray& ports)
    {
        DeclareAudioInput(displayName + " 1", ports[0]);
        DeclareAudioInput(displayName + " 2", ports[1]);
    }

    template <typename PortArray>
    void DeclareStereoAudioOutput(const std::string& displayName, PortArray& ports)
    {
        DeclareAudioOutput(displayName + " 1", ports[0]);
        DeclareAudioOutput(displayName + " 2", ports[1]);
    }

    /** Every LED of an LED array, as displayName + " " + k with k counted from 1. */
    template <typename LedArray>
    void DeclareLedArray(const std::string& displayName, LedArray& leds)
    {
        for (std::size_t k = 0; k < leds.size(); ++k)
        {
            DeclareLed(displayName + " " + std::to_string(k + 1), leds[k]);
        }
    }

    /** Records that a port once called oldName is now currentName (connections and saved attenuators). */
    void DeclareRenamedIO(const std::string& oldName, const std::string& currentName);

    /** Links two ports of one kind as consecutive channels, so one stereo cable serves both. Problems are
        reported and the link is recorded all the same. */
    void SetupMultiChannel(const std::string& first, const std::string& second);
    void SetupMultiChannel(const char* first, const char* second);

    template <typename Port>
    requires std::is_class_v<Port> &&
        (!std::is_convertible_v<const Port&, std::string>)void SetupMultiChannel(const Port& first, const Port& second)
    {
        SetupMultiChannelById(IoIdOf(first), IoIdOf(second));
    }

    /** Marks every element of a port array (or a single port) as stereo-friendly for the cable editor. */
    template <typename Ports>
    void SetIsStereoFriendly(const Ports& ports)
    {
        if constexpr (requires {
                          ports.size();
                          ports[0];
                      })
        {
            for (std::size_t i = 0; i < ports.size(); ++i)
            {
                MarkStereoFriendly(IoIdOf(ports[i]));
            }
        }
        else
        {
            MarkStereoFriendly(IoIdOf(ports));
        }
    }

    /** Port names of the inputs that host parameters drive; the list must outlive the module. */
    void SetAutomationList(const std::vector<std::string>* list) noexcept { _automationList = list; }

    /** Points every nd4 CV input at its gathered output and every description at its own storage. Run once by
        the creator after FillIO. */
    void InitInputPointers();

    // ---------------------------------------------------------------------------------------------------------
    // Lookups by current port name (old names are not translated); null when nothing matches. The audio thread
    // reads the values behind these pointers while the module runs: access them through LoadShared/StoreShared.

    float* GetCVInputValuePointer(const std::string& name);
    /** The amount of modulation slot index (0 to 3). */
    float* GetModulationAmountPointer(const std::string& name, std::size_t index);
    float* GetLedValuePointer(const std::string& name);
    float* GetCVOutputValuePointer(const std::string& name);
    float* GetAudioInputAttenuatorPointer(const std::string& name);
    VarInputDesc* GetVarInputDesc(const std::string& name);

    /** Sets a CV input's own value or, failing that, an audio input's attenuator. */
    void SetInputValue(const std::string& name, float value);
    /** A CV input's own value; 0 with a message when there is none. */
    float GetInputValue(const std::string& name);

    bool HasAudioInput(const std::string& name) const;
    bool HasCVInput(const std::string& name) const;

    /** No CV, audio or MIDI output (LEDs do not count): the graph pulls such a module each block. */
    bool IsTerminal() const noexcept { return _cvOutputs.empty() && _audioOutputs.empty() && _midiOutputs.empty(); }

    /** Processes the module once in the current block, producers first; defined with block processing. Only
        used while the graph has no usable schedule. */
    void PullProcess() noexcept;

    /** Gathers the inputs, runs the DSP object and completes input fades: one block, its producers having run.
        Answers whether a wire finished fading out, which changes the graph. */
    bool RunBlock() noexcept;

    // ---------------------------------------------------------------------------------------------------------
    // Identity, set by the module factory

    /** The registered type key; empty until the factory sets it. */
    const std::string& GetTypeName() const noexcept { return _typeName; }
    /** The state version of the module type; 0 until the factory sets it. */
    std::uint32_t GetStateVersion() const noexcept { return _stateVersion; }
    /** Called by the module factory before PostCreate. */
    void SetTypeAndVersion(const std::string& typeName, std::uint32_t stateVersion);

    SynthState& GetSynthState() const noexcept { return *_synthState; }
    /** The module's nd4 object, the one its ModuleWrapper embeds. */
    nd4::ModuleBase* GetDSPBase() const noexcept { return _dsp; }

    /** Free tags; the document marks its own fixed modules with one so that their connections are left out. */
    bool HasTag(const std::string& tag) const { return _tags.contains(tag); }
    void AddTag(const std::string& tag) { _tags.insert(tag); }
    void RemoveTag(const std::string& tag) { _tags.erase(tag); }

    /** Port names of the inputs that host parameters drive; null until SetAutomationList. */
    const std::vector<std::string>* GetAutomationList() const noexcept { return _automationList; }
    bool HasAutomatedInputs() const noexcept { return _automationList != nullptr && !_automationList->empty(); }

    // ---------------------------------------------------------------------------------------------------------
    // The declared ports, read-only apart from the input descriptions the graph rewires

    using IoId = std::uint64_t;
    using NameMap = std::unordered_map<std::string, IoId>;

    ModulePorts<const VarInputDesc> GetCVInputs() const noexcept { return {_varInputs, _varInputNameMap}; }
    ModulePorts<VarInputDesc> GetCVInputs() noexcept { return {_varInputs, _varInputNameMap}; }
    ModulePorts<const AudioInputDesc> GetAudioInputs() const noexcept { return {_audioInputs, _audioInputNameMap}; }
    ModulePorts<AudioInputDesc> GetAudioInputs() noexcept { return {_audioInputs, _audioInputNameMap}; }
    ModulePorts<const MidiInputDesc> GetMidiInputs() const noexcept { return {_midiInputs, _midiInputNameMap}; }
    ModulePorts<MidiInputDesc> GetMidiInputs() noexcept { return {_midiInputs, _midiInputNameMap}; }
    ModulePorts<const CVOutputDesc> GetCVOutputs() const noexcept { return {_cvOutputs, _cvOutputNameMap}; }
    ModulePorts<const LedDesc> GetLeds() const noexcept { return {_leds, _ledNameMap}; }
    ModulePorts<const AudioOutputDesc> GetAudioOutputs() const noexcept { return {_audioOutputs, _audioOutputNameMap}; }
    ModulePorts<const MidiOutputDesc> GetMidiOutputs() const noexcept { return {_midiOutputs, _midiOutputNameMap}; }

    /** The inputs in declaration order, the order in which the graph pulls their producers. */
    const std::vector<AudioInputDesc*>& GetAudioInputList() const noexcept { return _audioInputList; }
    const std::vector<VarInputDesc*>& GetCVInputList() const noexcept { return _varInputList; }
    const std::vector<MidiInputDesc*>& GetMidiInputList() const noexcept { return _midiInputList; }

    /** Every declared port name, all kinds together. */
    const std::unordered_set<std::string>& GetPortNames() const noexcept { return _ioNames; }

    /** Old port name to current port name. */
    const std::unordered_map<std::string, std::string>& GetRenamedPorts() const noexcept { return _renamedIO; }
    /** The current name of a port that may be given by an old name; any other name is returned as given. */
    const std::string& CurrentPortName(const std::string& name) const
    {
        const auto found = _renamedIO.find(name);
        return found != _renamedIO.end() ? found->second : name;
    }

    /** Multi-channel links: port name to the port name of the next, or the previous, channel. */
    const std::unordered_map<std::string, std::string>& GetNextChannelLinks() const noexcept
    {
        return _multiChannelNext;
    }
    const std::unordered_map<std::string, std::string>& GetPreviousChannelLinks() const noexcept
    {
        return _multiChannelPrevious;
    }

    /** Port names marked stereo-friendly for the cable editor. */
    const std::unordered_set<std::string>& GetStereoFriendlyPorts() const noexcept { return _stereoFriendly; }

    // ---------------------------------------------------------------------------------------------------------
    // Audio side: the marks of the block and schedule passes

    /** Whether the module already ran in the block with this number. */
    bool HasRunInBlock(std::uint64_t block) const noexcept { return _lastBlock == block; }

    /** Marks the module as placed by schedule pass `pass`; false when that pass had already placed it. */
    bool MarkScheduled(std::uint64_t pass) noexcept
    {
        if (_scheduleMark == pass)
            return false;
        _scheduleMark = pass;
        return true;
    }

protected:
    explicit Module(SynthState& owner);

    /** Set once, by ModuleWrapper's constructor, to the object it embeds. */
    void AttachDSP(nd4::ModuleBase& dsp) noexcept { _dsp = &dsp; }

private:
    /** RunBlock's way for a block where some input needs its full gathering. */
    bool RunBlockGathering(std::size_t frames) noexcept;

    // Kept names: the load messages quote the table names ("in _varInputNameMap, but not _varInputs...").
    // What the engine reads for every module on every block comes first, so that it shares a cache line or two.
    SynthState* _synthState;
    nd4::ModuleBase* _dsp = nullptr; ///< set by ModuleWrapper
    std::uint64_t _lastBlock = 0;
    std::uint64_t _scheduleMark = 0; ///< audio side: the schedule pass that last placed the module
    /** The inputs in declaration order, for the per-block walk. They point into the tables below, whose elements
        never move, and gain an entry with every new declaration, so they always list every input. */
    std::vector<AudioInputDesc*> _audioInputList;
    std::vector<VarInputDesc*> _varInputList;
    std::vector<MidiInputDesc*> _midiInputList;

    std::unordered_set<std::string> _tags;
    std::string _typeName;           ///< registered type key, set by the module factory
    std::uint32_t _stateVersion = 0; ///< set by the module factory
    const std::vector<std::string>* _automationList = nullptr;
    std::unordered_map<std::string, std::string> _renamedIO; ///< old port name to current port name

    std::unordered_map<IoId, VarInputDesc> _varInputs;
    std::unordered_map<IoId, CVOutputDesc> _cvOutputs;
    std::unordered_map<IoId, LedDesc> _leds;
    std::unordered_map<IoId, AudioInputDesc> _audioInputs;
    std::unordered_map<IoId, AudioOutputDesc> _audioOutputs;
    std::unordered_map<IoId, MidiInputDesc> _midiInputs;
    std::unordered_map<IoId, MidiOutputDesc> _midiOutputs;

    NameMap _varInputNameMap;
    NameMap _cvOutputNameMap;
    NameMap _ledNameMap;
    NameMap _audioInputNameMap;
    NameMap _audioOutputNameMap;
    NameMap _midiInputNameMap;
    NameMap _midiOutputNameMap;

    std::unordered_set<std::string> _ioNames; ///< every declared port name, all kinds
    std::unordered_map<std::string, std::string> _multiChannelNext;
    std::unordered_map<std::string, std::string> _multiChannelPrevious;
    std::unordered_set<std::string> _stereoFriendly;

    template <typename Port>
    IoId IoIdOf(const Port& port) const noexcept
    {
        return static_cast<IoId>(reinterpret_cast<const char*>(&port) - reinterpret_cast<const char*>(_dsp));
    }

    std::string PortName(IoId id) const;

    /** The steps every Declare shares: returns the stored description and whether it is new. */
    template <typename Desc, typename Port>
    std::pair<Desc&, bool> DeclarePort(std::unordered_map<IoId, Desc>& table, NameMap& nameMap, Port& port,
                                       const std::string& displayName, const char* duplicatePortFormat);

    /** DeclarePort for an input, which also joins the per-block list. */
    template <typename Desc, typename Port>
    std::pair<Desc&, bool> DeclareInputPort(std::unordered_map<IoId, Desc>& table, std::vector<Desc*>& list,
                                            NameMap& nameMap, Port& port, const std::string& displayName,
                                            const char* duplicatePortFormat);

    void SetupMultiChannelById(IoId first, IoId second);
    void MarkStereoFriendly(IoId id);
};

} // namespace Voltarium
