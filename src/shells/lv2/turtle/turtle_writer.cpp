// The bundle's Turtle, written from a plug-in's description. Numbers are written with a period whatever the
// locale; every literal text is escaped, so a parameter's name can never end a string early.

#include "shells/lv2/turtle/description.h"

#include <charconv>
#include <cstdio>

namespace kx4::lv2
{
namespace
{

constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                  "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                  "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                  "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
                                  "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                  "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                  "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

/** A Turtle string literal: quoted, or in triple quotes when it spans lines. */
std::string Literal(const std::string& text)
{
    const bool lines = text.find('\n') != std::string::npos;
    std::string out = lines ? "\"\"\"" : "\"";
    for (const char c : text)
    {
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
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string out(text, result.ptr);
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

std::string Uri(const char* uri)
{
    return std::string("<") + uri + ">";
}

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

std::string ManifestTurtle(const PluginDescription& description)
{
    const Identity& identity = *description.identity;
    std::string out = kPrefixes;
    out += Uri(identity.uri) + "\n    a lv2:Plugin , " + identity.pluginClass + " ;\n";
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

std::string PluginTurtle(const PluginDescription& description)
{
    const Identity& identity = *description.identity;
    const PortLayout layout(description.counts);
    std::string out = kPrefixes;
    out += Uri(identity.uri) + "\n    a lv2:Plugin , " + identity.pluginClass + " ;\n";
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
    out += "    state:state [\n        <" + std::string(kPatchStateKey) + "> " + Literal(description.defaultPatch) +
           "\n    ] ;\n";

    out += "    lv2:port [\n        a atom:AtomPort , lv2:InputPort ;\n";
    out += "        lv2:index " + std::to_string(layout.Events()) + " ;\n";
    out += "        lv2:symbol \"events\" ;\n        lv2:name \"Events\" ;\n";
    out += "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent , time:Position ;\n";
    // A host without MIDI or transport (an offline file processor) may leave it unconnected.
    out += "        lv2:designation lv2:control ;\n        lv2:portProperty lv2:connectionOptional\n    ]";
    AddAudioPorts(out, description.audioInputs, layout.FirstAudioInput(), "lv2:InputPort");
    AddAudioPorts(out, description.audioOutputs, layout.FirstAudioOutput(), "lv2:OutputPort");
    out += " , [\n        a lv2:ControlPort , lv2:OutputPort ;\n";
    out += "        lv2:index " + std::to_string(layout.Latency()) + " ;\n";
    out += "        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n";
    out += "        lv2:designation lv2:latency ;\n        lv2:portProperty lv2:integer ;\n";
    out += "        units:unit units:frame ;\n        lv2:minimum 0 ;\n        lv2:maximum 192000\n    ]";
    if (const auto enabled = layout.Enabled())
    {
        out += " , [\n        a lv2:ControlPort , lv2:InputPort ;\n";
        out += "        lv2:index " + std::to_string(*enabled) + " ;\n";
        out += "        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n";
        out += "        lv2:designation lv2:enabled ;\n        lv2:portProperty lv2:toggled ;\n";
        out += "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1\n    ]";
    }
    for (std::size_t i = 0; i < description.parameters.size(); ++i)
    {
        const ParameterPort& parameter = description.parameters[i];
        out += " , [\n        a lv2:ControlPort , lv2:InputPort ;\n";
        out += "        lv2:index " + std::to_string(layout.FirstParameter() + i) + " ;\n";
        out += "        lv2:symbol \"param_" + std::to_string(i) + "\" ;\n";
        out += "        lv2:name " + Literal(parameter.name) + " ;\n";
        out += "        lv2:default " + Decimal(parameter.defaultValue) + " ;\n";
        out += "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0\n    ]";
    }
    out += " .\n";
    return out;
}

std::string EditorTurtle(const PluginDescription& description)
{
    const Identity& identity = *description.identity;
    std::string out = kPrefixes;
    out += Uri(identity.uiUri) + "\n    a ui:X11UI ;\n";
    out += "    ui:binary <" + description.libraryFileName + "> ;\n";
    out += "    lv2:requiredFeature ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> , ui:parent ;\n";
    out += "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n";
    out += "    lv2:extensionData ui:idleInterface .\n";
    return out;
}

} // namespace kx4::lv2
