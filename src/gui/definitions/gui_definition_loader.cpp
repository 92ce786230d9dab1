/*
 * Turns a GUI definition into live controls and finds them again by name. Load picks and reads the
 * file, LoadString parses the text and keeps exceptions from the caller, and InternalLoad works
 * through the records, making, indexing and placing the controls. Both maps hold bare pointers
 * into objects owned by _controls, so an entry is good only while its control stays in that list.
 * The setters look names up in the same maps, so a panel has to load its definition before it
 * configures anything.
 */
#include "gui/definitions/gui_definition_loader.h"

#include "gui/definitions/gui_definition_folders.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/knob/knob_base.h"
#include "gui/sketch/sketch_control.h"
#include "gui/sketch/sketch_dummy_control.h"
#include "platform/os/os_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace VoltariumGUI
{

namespace
{

// A missing key and a value of another kind both read as empty text, so a number given as an id
// does not fail the load.
std::string ReadText(orx::Llon& record, std::string_view key)
{
    const orx::Llon& value = record.Index(key);
    return value.kind == orx::Llon::kString ? value.string : std::string();
}

/** Toward zero, like a C cast, but a number from a damaged file can neither overflow nor be NaN. */
int TruncateToInt(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // The clamp has to come before the cast, because converting a double outside the range of int
    // is undefined. 3.9 gives 3, -3.9 gives -3, and 1e12 gives the largest int.
    return static_cast<int>(std::trunc(std::clamp(value, lowest, highest)));
}

int ReadInt(orx::Llon& record, std::string_view key)
{
    const orx::Llon& value = record.Index(key);
    return value.kind == orx::Llon::kNumber ? TruncateToInt(value.number) : 0;
}

bool IsRegularFile(const std::filesystem::path& path)
{
    // With an error code the check answers false for an unreadable path instead of throwing, and
    // Load then reports the file as not found.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

GUIDefinitionLoader::GUIDefinitionLoader(Voltarium::UndoRedoManager* undoManager) : _undoManager(undoManager) {}

GUIDefinitionLoader::~GUIDefinitionLoader()
{
    // Resets the controls one by one because the standard does not fix the order in which a vector
    // destroys its elements.
    for (auto& control : _controls)
    {
        control.reset();
    }
}

void GUIDefinitionLoader::SetDefaultFolder(const std::string& folder)
{
    GUIDefinitionFolders::SetDefaultFolder(folder);
}

bool GUIDefinitionLoader::Load(const std::string& name, const std::string& folder)
{
    const std::string fileName = name + ".orx-gui";
    std::filesystem::path file;
    // A folder given by the caller is final: when the file is not in it, the default folder is not
    // tried.
    if (!folder.empty())
    {
        file = std::filesystem::path(folder) / fileName;
    }
    else if (const std::string moduleFolder = GUIDefinitionFolders::GetDefaultFolder(); !moduleFolder.empty())
    {
        // An unset folder is no folder: the file is never looked for in the working directory.
        file = std::filesystem::path(moduleFolder) / fileName;
    }

    std::ifstream in;
    if (!file.empty() && IsRegularFile(file))
    {
        in.open(file, std::ios::binary);
    }
    if (!in.is_open())
    {
        kx4::os::LogText("Could not find GUI definition %s\n", fileName.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::error_code error;
    // The full path only serves messages; when it cannot be worked out, the path as built above is
    // used.
    const std::filesystem::path fullPath = std::filesystem::absolute(file, error);
    return LoadString(text.str(), (error ? file : fullPath).string());
}

bool GUIDefinitionLoader::LoadString(const std::string& text, const std::string& path)
{
    try
    {
        orx::Llon definition = orx::Llon::Deserialize(std::string_view(text));
        InternalLoad(definition, path);
        return true;
    }
    catch (const std::runtime_error& error)
    {
        kx4::os::LogText("GUIDefinitionLoader::LoadString parse error: %s\n", error.what());
    }
    catch (...)
    {}
    // Reached after any exception. One that is not a std::runtime_error, such as std::bad_alloc,
    // gets here without a message.
    return false;
}

void GUIDefinitionLoader::InternalLoad(orx::Llon& definition, const std::string& path)
{
    const std::size_t count = definition.Size();
    _controls.reserve(_controls.size() + count);
    for (std::size_t i = 0; i < count; ++i)
    {
        orx::Llon& record = definition.Index(i);
        std::string id = ReadText(record, "id");
        std::string link = ReadText(record, "link");
        const bool hasMod = !record.Index("mod").IsNil();
        const int mod = ReadInt(record, "mod");
        // Tells a missing mod from a mod of 0: link "cutoff" gives "cutoff" without a mod,
        // "cutoff:m0" with 0 and "cutoff:m2" with 2. Without a link the key stays empty whatever
        // the mod is.
        const std::string linkKey = (!link.empty() && hasMod) ? link + ":m" + std::to_string(mod) : link;
        std::string type = ReadText(record, "type");

        std::unique_ptr<SketchControl> made(CreateControl(type, _undoManager));
        if (made == nullptr)
        {
            kx4::os::LogText("GUIDefinitionLoader::InternalLoad: could not create control of type %s from %s\n",
                                   type.c_str(), path.c_str());
            continue;
        }
        // Read before the control is kept, so a bad list discards the half-made control instead of leaking it.
        std::vector<float> values;
        if (record.keys.contains("values"))
        {
            values = record.Index("values").ToFloatVector();
        }
        // Moves the strings out, so linkKey and the message that prints the type have to come
        // before this call. From here on the control is asked for its id and type.
        made->SetDefinition(std::move(id), std::move(type), std::move(link), mod, std::move(values));

        SketchControl* const control = made.get();
        // A repeated id keeps its first control. The later one is still owned, indexed by link and
        // placed on the panel.
        _byId.emplace(control->GetId(), control);
        _controls.push_back(std::move(made));
        Index(control, linkKey);
        // Comes last, so the panel's override can already find the control by name. The override
        // belongs to the derived class, so loading has to wait until that class is constructed.
        AddLoadedChild(control, ReadInt(record, "x"), ReadInt(record, "y"), ReadInt(record, "w"), ReadInt(record, "h"));
    }
}

void GUIDefinitionLoader::Index(SketchControl* control, const std::string& linkKey)
{
    const std::string kind = control->GetTypeName();
    // The plain key goes to the first comer, but a knob or push button takes it over. An LED, a
    // knob and another LED on "gain", in that order, leave "gain" with the knob.
    const auto [entry, added] = _byLink.emplace(linkKey, control);
    if (!added && (kind == "knob" || kind == "push-button"))
    {
        entry->second = control;
    }
    // These two keys are never overwritten, so a control that lost the plain key can still be
    // reached, for example as "led-red:gain".
    _byLink.emplace(control->GetType() + ":" + linkKey, control);
    _byLink.emplace(kind + ":" + linkKey, control);
}

SketchControl* GUIDefinitionLoader::Find(const std::string& name) const
{
    // Link keys are tried first, so an id that equals another control's link key finds that other
    // control.
    if (const auto entry = _byLink.find(name); entry != _byLink.end())
    {
        return entry->second;
    }
    if (const auto entry = _byId.find(name); entry != _byId.end())
    {
        return entry->second;
    }
    return nullptr;
}

SketchControl* GUIDefinitionLoader::FindReporting(const std::string& name, const char* label) const
{
    SketchControl* const control = Find(name);
    if (control == nullptr)
    {
        kx4::os::LogText("%s: could not find control named %s\n", label, name.c_str());
    }
    return control;
}

SketchControl* GUIDefinitionLoader::Get(const std::string& name)
{
    SketchControl* const control = FindReporting(name, "GUIDefinitionLoader::Get");
    // The dummy is one shared object, so whatever a caller sets on it is seen by everyone who gets
    // it. The setters below avoid that by going through FindReporting.
    return control != nullptr ? control : &SketchDummyControl::GetShared();
}

SketchControl* GUIDefinitionLoader::Get(const std::string& name, unsigned index)
{
    // Widened before adding 1, so the largest 32-bit index gives 4294967296 and does not wrap to
    // 0.
    return Get(name + std::to_string(static_cast<unsigned long long>(index) + 1));
}

void GUIDefinitionLoader::SetRange(const std::string& name, double minimum, double maximum, double defaultValue)
{
    if (SketchControl* control = FindReporting(name, "GUIDefinitionLoader::SetRange"))
    {
        control->SetRange(minimum, maximum, defaultValue);
    }
}

void GUIDefinitionLoader::SetValueIncrement(const std::string& name, double normal, double fine)
{
    if (SketchControl* control = FindReporting(name, "GUIDefinitionLoader::SetValueIncrement"))
    {
        control->SetValueIncrement(normal, fine);
    }
}

void GUIDefinitionLoader::SetDivision(const std::string& name, double normal, double fine)
{
    if (SketchControl* control = FindReporting(name, "GUIDefinitionLoader::SetDivision"))
    {
        control->SetDivision(normal, fine);
    }
}

void GUIDefinitionLoader::SetQuantizationStep(const std::string& name, double step)
{
    if (SketchControl* control = FindReporting(name, "GUIDefinitionLoader::SetQuantizationStep"))
    {
        control->SetQuantizationStep(step);
    }
}

void GUIDefinitionLoader::SetupBubble(const std::string& name, ValueFormatter* first, ValueFormatter* second,
                                      ValueFormatter* third)
{
    if (SketchControl* control = FindReporting(name, "GUIDefinitionLoader::SetupBubble"))
    {
        control->SetupBubble(first, second, third);
    }
}

void GUIDefinitionLoader::SetupBubbleIndexed(const std::string& name, unsigned index, ValueFormatter* first,
                                             ValueFormatter* second, ValueFormatter* third)
{
    SketchControl* const control = Get(name, index);
    // Get has already reported a miss; the comparison keeps the formatters off the shared dummy.
    if (control != &SketchDummyControl::GetShared())
    {
        control->SetupBubble(first, second, third);
    }
}

void GUIDefinitionLoader::SetFormatter(const std::string& name, ValueFormatter* formatter)
{
    if (SketchControl* control = FindReporting(name, "GUIDefinitionLoader::SetFormatter"))
    {
        control->SetFormatter(formatter);
    }
}

void GUIDefinitionLoader::SetAudioTaper(const std::string& name, int taper)
{
    if (SketchControl* control = FindReporting(name, "GUIDefinitionLoader::SetAudioTaper"))
    {
        control->SetTaper(taper);
    }
}

void GUIDefinitionLoader::SetupLikeAttenuverter(const std::string& name)
{
    SketchControl* const control = FindReporting(name, "GUIDefinitionLoader::SetupLikeAttenuverter");
    if (control == nullptr)
    {
        return;
    }
    // The control is known to exist by now, so this second lookup finds it again.
    if (SketchControl* found = FindReporting(name, "GUIDefinitionLoader::SetRange"))
    {
        found->SetRange(-5.0, 5.0);
    }
    SetupBubble(name, &sharedFormatter<PercentFormatterHighRes<nd4::units::LinearScale<5, 1>>>, nullptr, nullptr);
    SetDivision(name, 200.0, 20000.0);
    SetAudioTaper(name, 6);
    // Only knobs have a drag length; another kind of control keeps the settings made above and
    // skips this one.
    if (auto* knob = dynamic_cast<KnobBase*>(control))
    {
        knob->SetKnobDragLength(450);
    }
}

} // namespace VoltariumGUI
