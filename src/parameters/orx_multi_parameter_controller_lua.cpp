/*
 * Binds the parameter controller to an instance's Lua state and hands the scripts a controller of
 * their own at start-up. A definition goes from a Lua table through InfoReader, which checks field
 * types, then through ReadFace, which builds what hosts display, and reaches the controller's
 * first storage only when both have succeeded. Errors on that path are C++ exceptions, so the
 * objects guarding the Lua stack restore it on the way out. Listeners work in the other direction,
 * from a changed value to a named script callback. Classes are registered before the init callback
 * runs, since the script receives one of them there.
 */
#include "parameters/orx_multi_parameter_controller_lua.h"

#include "lua_host/formatters/value_formatters_lua.h"
#include "platform/luaintf/LuaIntf.h"
#include "parameters/lua_parameter_listener.h"
#include "parameters/orx_multi_parameter_controller.h"
#include "platform/os/os_log.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Name of the global variable that marks a state whose classes are registered. It lives in the Lua
// state and not in a C++ static, so a second state gets its own registration.
constexpr const char* kMarker = "__orx_multi_parameter_controller_initialized";

using Controller = OrxMultiParameterController;

/** Lua indexes count from 1; 0 becomes an index beyond every controller. */
std::uint64_t NativeIndex(std::uint64_t luaIndex)
{
    return luaIndex - 1;
}

// ---- SetParameterInfo -----------------------------------------------------------------------------------------

/** Reads the fields of the info table (argument 2 of SetParameterInfo) with the argument errors of Lua's
    auxiliary library, naming the field. */
class InfoReader
{
public:
    // The stack height is noted before the table is pushed, so the destructor drops the table
    // together with anything left above it.
    InfoReader(lua_State* L, const LuaIntf::TableRef& info) : L_(L), top_(lua_gettop(L))
    {
        info.push(L);
        // An absolute index, because each Field pushes a value above the table and an index
        // counted from the top would shift.
        table_ = lua_gettop(L);
    }
    ~InfoReader() { lua_settop(L_, top_); }

    // A copy would restore the stack height a second time, perhaps cutting off values pushed
    // since.
    InfoReader(const InfoReader&) = delete;
    InfoReader& operator=(const InfoReader&) = delete;

    std::optional<double> Number(const char* field)
    {
        // The Field pops its value on return and on the throw in Fail alike, so index -1 is this
        // field until the method ends.
        Field value(*this, field);
        if (lua_isnil(L_, -1))
        {
            return std::nullopt;
        }
        // Lua's own rule applies: a string that reads as a number is accepted, so min = "20" gives
        // 20.
        if (!lua_isnumber(L_, -1))
        {
            Fail(field, "number");
        }
        return static_cast<double>(lua_tonumber(L_, -1));
    }

    std::optional<std::string> Text(const char* field)
    {
        Field value(*this, field);
        if (lua_isnil(L_, -1))
        {
            return std::nullopt;
        }
        // Numbers pass this test too. lua_tolstring then turns the number into a string in place,
        // which changes the copy on the stack and not the script's table.
        if (!lua_isstring(L_, -1))
        {
            Fail(field, "string");
        }
        std::size_t length = 0;
        const char* text = lua_tolstring(L_, -1, &length);
        // Copied with its length before the Field pops the value, since Lua may free a string that
        // is off the stack; zero bytes inside it survive.
        return std::string(text, length);
    }

    std::optional<bool> Flag(const char* field)
    {
        Field value(*this, field);
        // An absent field stays distinct from false, so callers can supply their own default. As
        // in Lua, 0 counts as true.
        return lua_isnil(L_, -1) ? std::nullopt : std::optional<bool>(lua_toboolean(L_, -1) != 0);
    }

    /** The length of the field when it holds a table. */
    std::optional<std::size_t> TableLength(const char* field)
    {
        Field value(*this, field);
        // A field of another type gives none here, not an error.
        return lua_istable(L_, -1) ? std::optional<std::size_t>(lua_objlen(L_, -1)) : std::nullopt;
    }

    /** The numbers of a list field from 1 to its length; nil gives none. */
    std::vector<double> Numbers(const char* field)
    {
        return List<double>(
            field, "number", [](lua_State* L) { return lua_isnumber(L, -1) != 0; },
            [](lua_State* L) { return static_cast<double>(lua_tonumber(L, -1)); });
    }

    /** The texts of a list field from 1 to its length; nil gives none. */
    std::vector<std::string> Texts(const char* field)
    {
        return List<std::string>(
            field, "string", [](lua_State* L) { return lua_isstring(L, -1) != 0; },
            [](lua_State* L) {
                std::size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                return std::string(text, length);
            });
    }

private:
    /** The items of a list field from 1 to its length, each taken from the top of the stack by `read` once `is`
        accepts it (else the argument error names the field, the `kind` it wants and the index); nil gives none. */
    template <typename Item, typename Is, typename Read>
    std::vector<Item> List(const char* field, const char* kind, Is is, Read read)
    {
        Field value(*this, field);
        std::vector<Item> items;
        if (lua_isnil(L_, -1))
        {
            return items;
        }
        if (!lua_istable(L_, -1))
        {
            Fail(field, "table");
        }
        const int list = lua_gettop(L_);
        const int count = static_cast<int>(lua_objlen(L_, list));
        for (int i = 1; i <= count; ++i)
        {
            lua_rawgeti(L_, list, i);
            // A hole in the list arrives here as nil and is refused, with a message ending in, for
            // example, "got nil at index 2".
            if (!is(L_))
            {
                Fail(field, kind, " at index " + std::to_string(i));
            }
            items.push_back(read(L_));
            // Keeps one item at a time on the stack; a long list could otherwise outgrow the slots
            // Lua guarantees.
            lua_pop(L_, 1);
        }
        return items;
    }

    /** Pushes one field for the life of the object. */
    class Field
    {
    public:
        Field(InfoReader& reader, const char* name) : L_(reader.L_), top_(lua_gettop(L_))
        {
            lua_getfield(L_, reader.table_, name);
        }
        ~Field() { lua_settop(L_, top_); }
        Field(const Field&) = delete;
        Field& operator=(const Field&) = delete;

    private:
        lua_State* L_;
        int top_;
    };

    // Must run while the refused value is still on top of the stack, because its type name goes
    // into the message. The C++ exception lets the Field and InfoReader destructors run.
    [[noreturn]] void Fail(const char* field, const char* expected, const std::string& where = "")
    {
        throw std::runtime_error(std::string("bad argument #2 to 'SetParameterInfo' (field '") + field +
                                 "': " + expected + " expected, got " + luaL_typename(L_, -1) + where + ")");
    }

    lua_State* L_;
    int top_;
    int table_;
};

// Names match exactly, case included; the second argument serves only the error message.
kx4::parameters::Taper TaperNamed(const std::string& name, const std::string& parameter)
{
    if (name == "linear")
        return kx4::parameters::Taper::linear;
    if (name == "log")
        return kx4::parameters::Taper::logarithmic;
    if (name == "fader")
        return kx4::parameters::Taper::faderDecibels;
    throw std::runtime_error("bad argument #2 to 'SetParameterInfo' (field 'taper' of '" + parameter +
                             "': 'linear', 'log' or 'fader' expected, got '" + name + "')");
}

/** The face hosts are shown, from the musician's fields of the info table (unit, range, default, taper, values,
    switch, reversed, shown, group); none when the table has none of them, so that the definition's own face holds. */
std::optional<HostFace> ReadFace(InfoReader& reader, const ParameterDefinition& definition, const std::string& name)
{
    std::optional<std::string> unit = reader.Text("unit");
    const std::vector<double> range = reader.Numbers("range");
    const std::optional<double> defaultValue = reader.Number("default");
    const std::optional<std::string> taper = reader.Text("taper");
    std::vector<std::string> values = reader.Texts("values");
    const std::optional<bool> isSwitch = reader.Flag("switch");
    const std::optional<bool> reversed = reader.Flag("reversed");
    const std::optional<bool> shown = reader.Flag("shown");
    std::optional<std::string> group = reader.Text("group");
    // An empty range or values list counts as absent, whereas an empty unit or reversed = false
    // counts as given and produces a face.
    if (!unit && range.empty() && !defaultValue && !taper && values.empty() && !isSwitch && !reversed && !shown &&
        !group)
        return std::nullopt;

    // Starting from the implied face lets a stepped definition keep its step count, bounds and
    // names where the table gives neither values nor range.
    HostFace face = definition.ImpliedFace();
    const auto fail = [&name](const std::string& why) {
        throw std::runtime_error("bad argument #2 to 'SetParameterInfo' (" + why + " of '" + name + "')");
    };
    if (!range.empty() && range.size() != 2)
        fail("field 'range': two numbers expected");
    // Fills in missing names only, so a switch with values = { "Dry", "Wet" } keeps those two.
    if (isSwitch.value_or(false) && values.empty())
        values = {"Off", "On"};
    if (!values.empty())
    {
        // Steps are numbered from 0 at first: three names give 0 to 2.
        face.scale.steps = static_cast<std::int32_t>(values.size());
        face.scale.minimum = 0.0f;
        face.scale.maximum = static_cast<float>(values.size() - 1);
        face.valueNames = std::move(values);
    }
    if (!range.empty())
    {
        // Applied after the names so that it can renumber their steps: range = { 1, 3 } replaces
        // the 0 to 2 of three names.
        face.scale.minimum = static_cast<float>(range[0]);
        face.scale.maximum = static_cast<float>(range[1]);
        if (!face.scale.IsStepped())
            face.scale.steps = 0;
    }
    // Compares the final bounds with the step count. With three names, 1 to 3 gives 3 - 1 + 1 = 3
    // and passes, while 0 to 3 gives 4 and is refused. Without names in the table, a stepped
    // definition is held to its implied count.
    if (face.scale.IsStepped() &&
        face.scale.maximum - face.scale.minimum + 1.0f != static_cast<float>(face.scale.steps))
        fail("field 'range': one whole number per value name expected");
    if (taper)
        face.scale.taper = TaperNamed(*taper, name);
    face.scale.reversed = reversed.value_or(false);
    face.isSwitch = isSwitch.value_or(false);
    if (face.isSwitch && face.scale.steps != 2)
        fail("field 'switch': a switch has two values");
    face.shown = shown.value_or(true);
    face.unit = unit.value_or("");
    face.group = group.value_or("");
    face.described = true;
    // Falls back on the low end of the final bounds, so the range has to be settled first; the
    // implied default may be in other units.
    face.defaultValue = defaultValue ? static_cast<float>(*defaultValue) : face.scale.minimum;
    // The negated comparison makes NaN bounds fail as well as equal or reversed ones. The two
    // checks below rely on this one having passed.
    if (!(face.scale.minimum < face.scale.maximum) || !std::isfinite(face.scale.minimum) ||
        !std::isfinite(face.scale.maximum) || !std::isfinite(face.defaultValue))
        fail("field 'range': finite numbers from low to high expected");
    // With the minimum already known to be below the maximum, a positive minimum puts the whole
    // range above 0, where a logarithm is defined.
    if (face.scale.taper == kx4::parameters::Taper::logarithmic && !(face.scale.minimum > 0.0f))
        fail("field 'range': a logarithmic range above 0 expected");
    if (face.defaultValue < face.scale.minimum || face.defaultValue > face.scale.maximum)
        fail("field 'default': a value within the range expected");
    return face;
}

// Reads and checks the fields, builds the host face against a local definition, then stores both.
// Nothing reaches the storage before the last call, so a table refused here leaves the parameter
// as it was. The index addresses the first storage only; parameters of a second storage cannot be
// defined through this function.
void SetParameterInfo(Controller& controller, std::uint64_t index, const LuaIntf::TableRef& info, lua_State* L)
{
    InfoReader reader(L, info);
    // A list of step names makes a stepped parameter with one step per name.
    const std::optional<std::size_t> steps = reader.TableLength("index");
    const double stepCount = steps ? static_cast<double>(*steps) : 0.0;
    // Each bound defaults from those before it. Three step names alone give 1 to 1 + 3 - 1 = 3
    // with a middle of 2; min = 20 alone gives 20 to 21 with a middle of 20.5.
    const double minimum = reader.Number("min").value_or(steps ? 1.0 : 0.0);
    const double maximum = reader.Number("max").value_or(steps ? minimum + stepCount - 1.0 : minimum + 1.0);
    // Serves as the definition's default value and, for a continuous parameter that is not
    // bipolar, as the value at half of the host's travel.
    const double middle = reader.Number("mid").value_or((maximum - minimum) * 0.5 + minimum);
    const std::optional<std::string> name = reader.Text("name");
    if (!name)
    {
        throw std::runtime_error("bad argument #2 to 'SetParameterInfo' (field 'name': string expected, got nil)");
    }
    const bool canAutomate = reader.Flag("canAutomate").value_or(true);
    // Mirrors the range around the middle of the host's travel; no parameter of the product's own uses it.
    const bool bipolar = reader.Flag("bipolar").value_or(false);
    const std::optional<std::string> formatter = reader.Text("formatter");
    const double factor = reader.Number("formatterFactor").value_or(1.0);
    std::vector<std::string> valueNames = reader.Texts("formatterIndex");

    const auto asFloat = [](double x) { return static_cast<float>(x); };
    // Checked after narrowing to float, because a finite double such as 1e300 is too large for
    // one. Define requires finite values.
    if (!std::isfinite(asFloat(minimum)) || !std::isfinite(asFloat(maximum)) || !std::isfinite(asFloat(middle)))
    {
        throw std::runtime_error("bad argument #2 to 'SetParameterInfo' (min, max and mid of '" + *name +
                                 "' must be finite numbers)");
    }
    // The face starts from what the definition implies, so it is read against a copy defined the same way.
    ParameterDefinition defined;
    // The value names are copied here and moved only in the storage call below, which has to get
    // the same arguments for face and definition to agree.
    defined.Define(*name, asFloat(minimum), asFloat(maximum), asFloat(middle), steps.has_value(), canAutomate,
                   formatter ? formatter->c_str() : nullptr, asFloat(factor), valueNames, bipolar);
    std::optional<HostFace> face = ReadFace(reader, defined, *name);
    controller.GetFirstStorage().DefineParameter(
        NativeIndex(index), *name, asFloat(minimum), asFloat(maximum), asFloat(middle), steps.has_value(), canAutomate,
        formatter ? formatter->c_str() : nullptr, asFloat(factor), std::move(valueNames), bipolar, std::move(face));
}

// ---- Listeners ------------------------------------------------------------------------------------------------

std::shared_ptr<LuaParameterListener> SetListener(Controller& controller, const std::string& callbackName, lua_State* L)
{
    // A controller has one listener at a time. The old one is detached before the new one is
    // built, so if that construction throws, the controller is left with none.
    if (controller.GetListener() != nullptr)
    {
        kx4::os::LogText("%s:%d - parameter controller already had a listener.\n",
                               "../product_common/orx_multi_parameter_controller_lua", 115);
        controller.SetListener(nullptr);
    }
    auto listener = std::make_shared<LuaParameterListener>(L, callbackName);
    // The controller gets a bare pointer, so the script has to keep the returned object for as
    // long as it wants callbacks.
    controller.SetListener(listener.get());
    return listener;
}

// Makes a further controller over the same storages. It reports to the host whatever the source
// does, unlike the copy handed to the init callback, which keeps the source's setting. The
// duplicate owns its listener, so the script has a single object to keep.
std::shared_ptr<Controller> Duplicate(const Controller& controller, const std::string& callbackName, lua_State* L)
{
    auto duplicate = std::make_shared<Controller>(controller.GetFirstStorage(), controller.GetSecondStorage(), true);
    duplicate->SetListener(new LuaParameterListener(L, callbackName));
    duplicate->SetOwnsListener(true);
    return duplicate;
}

// ---- Registration ---------------------------------------------------------------------------------------------

void RegisterClasses(lua_State* L)
{
    orx::InitValueFormattersLua(L);
    // The four functions here that take an index convert it with NativeIndex; SetParameterInfo
    // converts its own. A trailing lua_State* comes from the binding and is no script argument.
    // LuaParameterListener offers scripts no functions and is registered so that they can hold
    // one.
    LuaIntf::LuaBinding(L)
        .beginClass<LuaParameterListener>("LuaParameterListener")
        .endClass()
        .beginClass<Controller>("OrxMultiParameterController")
        .addFunction("BeginParameterChange",
                     [](Controller& c, std::uint64_t index) { c.BeginParameterChange(NativeIndex(index)); })
        .addFunction("EndParameterChange",
                     [](Controller& c, std::uint64_t index) { c.EndParameterChange(NativeIndex(index)); })
        .addFunction("SetParameter",
                     [](Controller& c, std::uint64_t index, float value) { c.SetParameter(NativeIndex(index), value); })
        .addFunction("GetParameter",
                     [](Controller& c, std::uint64_t index) { return c.GetParameter(NativeIndex(index)); })
        .addFunction("SyncParameters", [](Controller& c) { c.SyncParameters(); })
        .addFunction("MaxNameLength", [](const Controller& c) { return c.GetFirstStorage().GetMaxNameLength(); })
        .addFunction("MaxValueLength", [](const Controller& c) { return c.GetFirstStorage().GetMaxValueLength(); })
        .addFunction("SetParameterInfo", &SetParameterInfo)
        .addFunction("NotifyParameterInfoChanged", [](const Controller& c) { c.GetFirstStorage().InfoChanged(); })
        .addFunction("SetListener", &SetListener)
        .addFunction("Duplicate", &Duplicate)
        .endClass();
}

// Both catch blocks below end here with the same wording, so only the exception's text tells a
// failed registration from a failed script callback.
void ReportError(const char* what)
{
    kx4::os::LogText("Caught exception calling Lua from "
                           "OrxMultiParameterControllerLua::RegisterMultiParameterControllerLibrary(): %s\n",
                           what);
}

} // namespace

void RegisterMultiParameterControllerLibrary(lua_State* L, const OrxMultiParameterController& controller)
{
    lua_getfield(L, LUA_GLOBALSINDEX, kMarker);
    const bool registered = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (!registered)
    {
        try
        {
            // The marker is set only after this succeeds, so a throw leaves it unset and the next
            // call tries again.
            RegisterClasses(L);
            lua_pushboolean(L, 1);
            lua_setfield(L, LUA_GLOBALSINDEX, kMarker);
        }
        catch (const std::exception& e)
        {
            // No return here: the init callback is still attempted after a failed registration.
            ReportError(e.what());
        }
    }
    try
    {
        const LuaIntf::LuaRef init = LuaIntf::LuaRef::global(L, "callbacks.initMultiParameterController");
        // Scripts need not define the callback; without it nothing is called or logged.
        if (init.isFunction())
        {
            // The scripts' own copy: its caches and listener are theirs, its storages the instance's.
            init.call(Controller(controller));
        }
    }
    catch (const std::exception& e)
    {
        ReportError(e.what());
    }
}
