// The bundle's Turtle, written from a plug-in's description. Numbers are written with a period whatever the
// locale; every literal text is escaped, so a parameter's name can never end a string early.

#include "shells/lv2/turtle/description.h"

#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

namespace kx4::lv2
{
namespace
{

// This block heads all three files, so a prefix used in any of them has to be declared here.
constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                  "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                  "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                  "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
                                  "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                  "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
                                  "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                  "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                  "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

/** A Turtle string literal: quoted, or in triple quotes when it spans lines. */
std::string Literal(const std::string& text)
{
    // Quotes are escaped in the long form too, so three quotes in a row inside a patch cannot
    // close it. Carriage returns are escaped in both forms, which keeps the text exact when it is
    // read back.
    const bool lines = text.find('\n') != std::string::npos;
    std::string out = lines ? "\"\"\"" : "\"";
    for (const char c : text)
    {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
        // character; as unsigned it passes through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += lines ? "\n" : "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        }
        else
            out += c;
    }
    out += lines ? "\"\"\"" : "\"";
    return out;
}

/** A decimal with a period and at least one digit after it, so that it reads back as a decimal. */
std::string Decimal(float value)
{
    // Fixed notation keeps exponents out, since Turtle reads a number with an exponent as a
    // double; even the longest finite float fits in 64 characters. to_chars writes the shortest
    // digits that read back to the same float and adds no terminator, so the string ends at
    // result.ptr. 20 comes out as "20" and becomes "20.0".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string out(text, result.ptr);
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

// Adds the angle brackets and escapes nothing, so uri must already be valid between them.
std::string Uri(const char* uri)
{
    return std::string("<") + uri + ">";
}

/** The LV2 unit of a unit text, else a unit of our own that hosts render as "12.5 V". */
std::string UnitOf(const std::string& unit)
{
    // The match is exact and case-sensitive: "db" would get a unit of its own.
    static constexpr std::pair<const char*, const char*> kKnown[] = {
        {"dB", "units:db"}, {"BPM", "units:bpm"}, {"%", "units:pc"}, {"Hz", "units:hz"},
        {"ms", "units:ms"}, {"s", "units:s"},     {"st", "units:semitone12TET"},
    };
    for (const auto& [text, uri] : kKnown)
        if (unit == text)
            return uri;
    // The render text is a printf format that the host fills with the value, so a percent sign in
    // the unit is doubled: "%/s" gives "%.2f %%/s". A plain "%" never gets here, as the table has
    // it.
    std::string render = "%.2f ";
    for (const char c : unit)
        render += c == '%' ? std::string("%%") : std::string(1, c);
    return "[\n            a units:Unit ;\n            rdfs:label " + Literal(unit) + " ;\n            units:symbol " +
           Literal(unit) + " ;\n            units:render " + Literal(render) + "\n        ]";
}

/** One control input: its range and default in the units a musician reads, the kind of value, and whether hosts
    show and automate it. */
void AddParameterPort(std::string& out, const ParameterPort& parameter, std::uint32_t index, std::size_t number)
{
    const parameters::HostParameterScale& scale = parameter.scale;
    // The leading comma continues the lv2:port list, so another port must already have been
    // written before this one.
    out += " , [\n        a lv2:ControlPort , lv2:InputPort ;\n";
    out += "        lv2:index " + std::to_string(index) + " ;\n";
    // Hosts identify a port by its symbol, so it comes from the parameter's number, counted from
    // 0, and stays the same when the display name changes. Reordering the engine's parameters
    // would change what a saved symbol means.
    out += "        lv2:symbol \"param_" + std::to_string(number) + "\" ;\n";
    out += "        lv2:name " + Literal(parameter.name) + " ;\n";
    const float defaultUnits =
        parameter.defaultUnits.value_or(static_cast<float>(scale.ToUnits(parameter.defaultValue)));
    out += "        lv2:default " + Decimal(defaultUnits) + " ;\n";
    out += "        lv2:minimum " + Decimal(scale.minimum) + " ;\n";
    // No separator ends this line: each optional part below brings its own leading " ;", so any of
    // them can be absent without breaking the syntax.
    out += "        lv2:maximum " + Decimal(scale.maximum);

    std::vector<std::string> properties;
    // The switch test comes first, so a switch that also has steps is marked as toggled and not as
    // an integer or enumeration. The logarithmic mark is reached only by continuous parameters.
    if (parameter.isSwitch)
        properties.emplace_back("lv2:toggled");
    else if (scale.IsStepped())
    {
        properties.emplace_back("lv2:integer");
        // An enumeration promises named values, and the scale points below come from this same
        // list.
        if (!parameter.valueNames.empty())
            properties.emplace_back("lv2:enumeration");
    }
    else if (scale.taper == parameters::Taper::logarithmic)
        properties.emplace_back("pprops:logarithmic");
    if (!parameter.shown)
        properties.emplace_back("pprops:notOnGUI");
    if (!parameter.automatable)
        properties.emplace_back("pprops:notAutomatic");
    // The first property opens the predicate and the rest join it with commas, as in
    // "lv2:portProperty lv2:integer , lv2:enumeration". With no properties, nothing is written.
    for (std::size_t i = 0; i < properties.size(); ++i)
        out += (i == 0 ? " ;\n        lv2:portProperty " : " , ") + properties[i];
    // A stepped parameter gets no unit, even when the engine reports one.
    if (!parameter.unit.empty() && !scale.IsStepped())
        out += " ;\n        units:unit " + UnitOf(parameter.unit);
    if (scale.IsStepped() && !parameter.isSwitch)
    {
        // Steps lie one unit apart from the minimum: with minimum 0, the first name stands at 0.0
        // and the second at 1.0. An empty name list writes no scale points.
        for (std::size_t step = 0; step < parameter.valueNames.size(); ++step)
        {
            out += step == 0 ? " ;\n        lv2:scalePoint " : " , ";
            out += "[\n            rdfs:label " + Literal(parameter.valueNames[step]) + " ;\n            rdf:value " +
                   Decimal(scale.minimum + static_cast<float>(step)) + "\n        ]";
        }
    }
    // Closes only this port; the caller ends the whole list.
    out += "\n    ]";
}

// Indexes follow position: with first at 2, the second port gets index 3. The list must therefore
// be as long as the layout's count for that direction, or the indexes would run into the next
// group or leave a gap.
void AddAudioPorts(std::string& out, const std::vector<AudioPort>& ports, std::uint32_t first, const char* direction)
{
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        out += " , [\n        a lv2:AudioPort , " + std::string(direction) + " ;\n";
        out += "        lv2:index " + std::to_string(first + i) + " ;\n";
        out += "        lv2:symbol " + Literal(ports[i].symbol) + " ;\n";
        out += "        lv2:name " + Literal(ports[i].name) + "\n    ]";
    }
}

} // namespace

// Hosts scan this file to discover the plug-in, so it holds only types, binaries and pointers to
// the fuller files. Its URIs come from the same identity as theirs, which ties the statements
// together.
std::string ManifestTurtle(const PluginDescription& description)
{
    const Identity& identity = *description.identity;
    std::string out = kPrefixes;
    out += Uri(identity.uri) + "\n    a lv2:Plugin , " + identity.pluginClass + " ;\n";
    // A relative reference, resolved against the bundle folder. It is written unescaped, so the
    // file name must be valid inside a URI. The editor names the same library as its binary.
    out += "    lv2:binary <" + description.libraryFileName + "> ;\n";
    out += "    rdfs:seeAlso <" + std::string(kPluginTurtleFile) + ">";
    if (description.hasEditor)
        out += " , <" + std::string(kEditorTurtleFile) + ">";
    out += " .\n";
    if (description.hasEditor)
    {
        out += "\n" + Uri(identity.uiUri) + "\n    a ui:X11UI ;\n";
        out += "    ui:binary <" + description.libraryFileName + "> ;\n";
        out += "    rdfs:seeAlso <" + std::string(kEditorTurtleFile) + "> .\n";
    }
    return out;
}

// Writes the prefixes and then three statements: the plug-in with its state and ports, and one for
// each state key. The description's identity must be set, and its port lists must agree with its
// counts, since indexes come from the counts and entries from the lists.
std::string PluginTurtle(const PluginDescription& description)
{
    const Identity& identity = *description.identity;
    const PortLayout layout(description.counts);
    std::string out = kPrefixes;
    out += Uri(identity.uri) + "\n    a lv2:Plugin , " + identity.pluginClass + " , doap:Project ;\n";
    out += "    doap:name " + Literal(identity.name) + " ;\n";
    out += "    doap:license " + Uri(kLicence) + " ;\n";
    out += "    doap:maintainer [\n        foaf:name " + Literal(kVendorName) +
           " ;\n        foaf:homepage " + Uri(kVendorHomepage) + " ;\n        foaf:mbox " + Uri(kVendorMail) +
           "\n    ] ;\n";
    out += "    lv2:minorVersion " + std::to_string(description.minorVersion) + " ;\n";
    out += "    lv2:microVersion " + std::to_string(description.microVersion) + " ;\n";
    out += "    lv2:optionalFeature urid:map , lv2:hardRTCapable , bufsz:boundedBlockLength , opts:options , log:log , "
           "state:loadDefaultState ;\n";
    out += "    opts:supportedOption bufsz:nominalBlockLength , bufsz:maxBlockLength , bufsz:sequenceSize , "
           "param:sampleRate ;\n";
    out += "    lv2:extensionData state:interface ;\n";
    if (description.hasEditor)
        out += "    ui:ui " + Uri(identity.uiUri) + " ;\n";
    // The default state uses the two keys that Save stores and Restore reads. Each parameter is
    // marked '1', so three parameters give "111", because the port defaults below are in units.
    // Without this mark Restore would take the ports as carrying normalised values.
    out += "    state:state [\n        <" + std::string(kPatchStateKey) + "> " + Literal(description.defaultPatch) +
           " ;\n        <" + std::string(kPortUnitsStateKey) + "> " +
           Literal(std::string(description.parameters.size(), '1')) + "\n    ] ;\n";

    // The event port opens the list that the later ports continue with commas. Its place here does
    // not matter to the host, which goes by lv2:index: 4 for two inputs and two outputs.
    out += "    lv2:port [\n        a atom:AtomPort , lv2:InputPort ;\n";
    out += "        lv2:index " + std::to_string(layout.Events()) + " ;\n";
    out += "        lv2:symbol \"events\" ;\n        lv2:name \"Events\" ;\n";
    out += "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent , time:Position ;\n";
    // A host without MIDI or transport (an offline file processor) may leave it unconnected.
    out += "        lv2:designation lv2:control ;\n        lv2:portProperty lv2:connectionOptional\n    ]";
    AddAudioPorts(out, description.audioInputs, layout.FirstAudioInput(), "lv2:InputPort");
    AddAudioPorts(out, description.audioOutputs, layout.FirstAudioOutput(), "lv2:OutputPort");
    // Run writes the engine's initial delay here in frames and raises a negative one to 0, in
    // keeping with the minimum.
    out += " , [\n        a lv2:ControlPort , lv2:OutputPort ;\n";
    out += "        lv2:index " + std::to_string(layout.Latency()) + " ;\n";
    out += "        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n";
    out += "        lv2:designation lv2:latency ;\n        lv2:portProperty lv2:integer ;\n";
    out += "        units:unit units:frame ;\n        lv2:minimum 0 ;\n        lv2:maximum 192000\n    ]";
    // The default of 1 means the effect is running, as ApplyControls bypasses the engine below
    // 0.5. This port exists only with bypass and moves every parameter index up by one.
    if (const auto enabled = layout.Enabled())
    {
        out += " , [\n        a lv2:ControlPort , lv2:InputPort ;\n";
        out += "        lv2:index " + std::to_string(*enabled) + " ;\n";
        out += "        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n";
        out += "        lv2:designation lv2:enabled ;\n        lv2:portProperty lv2:toggled ;\n";
        out += "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1\n    ]";
    }
    // i gives both the index offset and the symbol: with parameters starting at 7, the third gets
    // index 9 and param_2. This is the inverse of what RoleOf computes when the host connects the
    // port.
    for (std::size_t i = 0; i < description.parameters.size(); ++i)
        AddParameterPort(out, description.parameters[i], layout.FirstParameter() + static_cast<std::uint32_t>(i), i);
    // The full stop ends the plug-in's statement, so anything added to the plug-in has to come
    // before it.
    out += " .\n\n";
    // The state's keys, declared so that a validator and a host's state browser know what they hold.
    out += Uri(kPatchStateKey) + "\n    a rdf:Property ;\n    rdfs:label \"patch\" ;\n";
    out += "    rdfs:comment \"The running patch as Llon text, with its name and editor settings.\" ;\n";
    out += "    rdfs:range atom:String .\n\n";
    out += Uri(kPortUnitsStateKey) + "\n    a rdf:Property ;\n    rdfs:label \"port units\" ;\n";
    out += "    rdfs:comment \"One character per parameter port: 1 when it carries its value in its units, 0 when it "
           "carries the normalised value of an earlier version.\" ;\n";
    out += "    rdfs:range atom:String .\n";
    return out;
}

// The subject is the same URI that the manifest declares and the plug-in's ui:ui names; all three
// must agree for a host to find the editor.
std::string EditorTurtle(const PluginDescription& description)
{
    const Identity& identity = *description.identity;
    std::string out = kPrefixes;
    out += Uri(identity.uiUri) + "\n    a ui:X11UI ;\n";
    out += "    ui:binary <" + description.libraryFileName + "> ;\n";
    // A host that lacks one of these features must not load the editor. Instance access hands it
    // the running plug-in's own handle, which ties the editor to the plug-in's process. That
    // feature is spelled out in full because kPrefixes has no prefix for it.
    out += "    lv2:requiredFeature ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> , ui:parent ;\n";
    // ui:resize both ways: the editor asks the host for a size, and hears of the size the host gives it.
    out += "    lv2:optionalFeature ui:resize , ui:touch , opts:options ;\n";
    out += "    opts:supportedOption ui:scaleFactor ;\n";
    // The idle interface stands here as well as among the required features: there it asks the
    // host to make the calls, here it says the editor provides the function to be called.
    out += "    lv2:extensionData ui:idleInterface , ui:resize , opts:interface .\n";
    return out;
}

} // namespace kx4::lv2
