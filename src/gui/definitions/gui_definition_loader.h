#pragma once

#include "core/llon/llon.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Voltarium
{
class UndoRedoManager;
}

namespace VoltariumGUI
{

class SketchControl;
class ValueFormatter;

/** Builds a panel's controls from its GUI definition file and lets the panel configure them by name.

    A definition file `<name>.orx-gui` holds a Llon table whose array part lists one record per control, in panel
    order. A record's keys, each optional: "id" (the control's name), "type" (one of the control factory's type
    names), "link" (the module port it binds to), "mod" (n >= 1: modulation amount n of that input), "values" (a
    list of numbers) and the rectangle "x", "y", "w", "h".

    Every control is indexed under its id and under link keys: the plain link key (the link, followed by ":m" and
    the mod when the record has a mod) names the last knob or push button on that link, else the first control
    on it; "<type>:<link key>" and "<kind>:<link key>" (kind as in SketchControl::GetTypeName) name the first
    control of that type or kind. Controls without link are filed under the empty key the same way.

    Names that match nothing are reported on the error stream and never stop the panel: Get answers the shared
    dummy control, the setters do nothing. The loader owns every control it made and deletes them, in creation
    order, when it is destroyed. Message thread only, apart from the folder functions. */
class GUIDefinitionLoader
{
public:
    /** The manager goes to every control that records undo steps; null for none. */
    explicit GUIDefinitionLoader(Voltarium::UndoRedoManager* undoManager);
    virtual ~GUIDefinitionLoader();

    GUIDefinitionLoader(const GUIDefinitionLoader&) = delete;
    GUIDefinitionLoader& operator=(const GUIDefinitionLoader&) = delete;

    /** The panel places a freshly made control at the record's rectangle. It does not take ownership. */
    virtual void AddLoadedChild(SketchControl* control, int x, int y, int w, int h) = 0;

    /** The process-wide definition folder (see GUIDefinitionFolders: set once per process). */
    static void SetDefaultFolder(const std::string& folder);

    /** The control factory: a new control for one of the known type names, or null (without a message). The
        manager goes to controls that record undo steps. The caller owns the result. */
    static SketchControl* CreateControl(const std::string& type, Voltarium::UndoRedoManager* undoManager);

    /** Reads `<name>.orx-gui` from `folder`, or when that is empty from the default folder, and loads it. False (with a message) when no such file exists or it does not parse. */
    bool Load(const std::string& name, const std::string& folder = {});
    /** Parses a definition text and builds its controls; `path` only names it in messages. False on a parse or
        record error; the controls made before the error stay. */
    bool LoadString(const std::string& text, const std::string& path);
    /** Builds the controls of a parsed definition. Throws std::runtime_error on a malformed record. */
    void InternalLoad(orx::Llon& definition, const std::string& path);

    /** The control under that link key, else under that id; never null (the shared dummy when not found). */
    SketchControl* Get(const std::string& name);
    /** Get(name followed by index + 1): Get("inLevel", 0) is Get("inLevel1"). */
    SketchControl* Get(const std::string& name, unsigned index);

    // Each forwards to the named control's operation of the same name; an unknown name is reported, nothing
    // else happens.
    void SetRange(const std::string& name, double minimum, double maximum, double defaultValue);
    void SetValueIncrement(const std::string& name, double normal, double fine);
    void SetDivision(const std::string& name, double normal, double fine);
    void SetQuantizationStep(const std::string& name, double step);
    /** Up to three bubble lines; null for a line not shown. Formatters are not owned. */
    void SetupBubble(const std::string& name, ValueFormatter* first, ValueFormatter* second, ValueFormatter* third);
    /** SetupBubble on Get(name, index); a missing control is reported by Get alone. */
    void SetupBubbleIndexed(const std::string& name, unsigned index, ValueFormatter* first, ValueFormatter* second,
                            ValueFormatter* third);
    void SetFormatter(const std::string& name, ValueFormatter* formatter);
    /** SetTaper on the control. */
    void SetAudioTaper(const std::string& name, int taper);

    /** A bipolar attenuverter knob: range -5..5, a high-resolution percent bubble, 200 and 20000 divisions,
        taper 6 and, on a knob, a drag length of 450 points. */
    void SetupLikeAttenuverter(const std::string& name);

    /** Every control made so far, in creation order. */
    const std::vector<std::unique_ptr<SketchControl>>& GetControls() const noexcept { return _controls; }

private:
    SketchControl* Find(const std::string& name) const;
    /** Find, reporting a miss under `label`. */
    SketchControl* FindReporting(const std::string& name, const char* label) const;
    void Index(SketchControl* control, const std::string& linkKey);

    Voltarium::UndoRedoManager* _undoManager;
    std::map<std::string, SketchControl*> _byId;
    std::map<std::string, SketchControl*> _byLink;
    std::vector<std::unique_ptr<SketchControl>> _controls;
};

} // namespace VoltariumGUI
