// Every statement of both bundles' Turtle against the LV2 schemas of lv2-dev: each property the files use is one the
// schemas know, each value has the type the property's range declares, and lilv reads the plug-ins' and editors'
// own statements back with that type.

#include "lv2_host.h"

#include <serd/serd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lv2_test
{
namespace
{

constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema#";
constexpr const char* kRdfs = "http://www.w3.org/2000/01/rdf-schema#";

// Holds copies in its own strings, because the nodes serd passes to a sink are valid only during
// that call. Prefixed names are stored expanded, so a predicate can be compared with a full URI as
// plain text.
struct Statement
{
    std::string subject;
    bool blankSubject;
    std::string predicate;
    SerdType objectType;
    std::string object;
    std::string datatype; // of a literal; empty for a plain one
};

/** The statements of one file, as serd reads them with the file's own base. */
std::vector<Statement> Read(const std::string& path)
{
    std::vector<Statement> statements;
    // The environment carries the base and the prefixes. The reader's sinks update it as
    // directives arrive, so a statement is expanded with the prefixes in force where it stands in
    // the file.
    SerdEnv* env = serd_env_new(nullptr);
    struct Context
    {
        SerdEnv* env;
        std::vector<Statement>* out;
    } context{env, &statements};
    // A null node gives an empty string, which is how a literal without a datatype ends up with an
    // empty one. Literals and blank labels are copied by byte count as they are; just URIs and
    // prefixed names are expanded.
    const auto expand = [](SerdEnv* environment, const SerdNode* node) {
        if (node == nullptr)
            return std::string();
        if (node->type != SERD_URI && node->type != SERD_CURIE)
            return std::string(reinterpret_cast<const char*>(node->buf), node->n_bytes);
        SerdNode full = serd_env_expand_node(environment, node);
        // The expanded node is a new allocation, so its text is copied before the node is freed.
        std::string text(reinterpret_cast<const char*>(full.buf), full.n_bytes);
        serd_node_free(&full);
        return text;
    };
    // serd takes plain function pointers, so the statement sink cannot capture anything. A static
    // can be used inside it without a capture.
    static decltype(expand) sExpand = expand;
    SerdReader* reader = serd_reader_new(
        SERD_TURTLE, &context, nullptr,
        [](void* handle, const SerdNode* uri) {
            return serd_env_set_base_uri(static_cast<Context*>(handle)->env, uri);
        },
        [](void* handle, const SerdNode* name, const SerdNode* uri) {
            return serd_env_set_prefix(static_cast<Context*>(handle)->env, name, uri);
        },
        [](void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject, const SerdNode* predicate,
           const SerdNode* object, const SerdNode* datatype, const SerdNode*) {
            auto* context = static_cast<Context*>(handle);
            // A prefixed name is recorded as SERD_URI because its text is already expanded:
            // lv2:Plugin and the same URI in angle brackets give equal statements, and Fits() has
            // one type less to handle.
            context->out->push_back({sExpand(context->env, subject), subject->type == SERD_BLANK,
                                     sExpand(context->env, predicate), object->type == SERD_CURIE ? SERD_URI : object->type,
                                     sExpand(context->env, object), sExpand(context->env, datatype)});
            return SERD_SUCCESS;
        },
        nullptr);
    // The base has to be set before reading starts, since relative references such as <plugin.ttl>
    // resolve against it. They then become file URIs, the form in which the lilv queries below
    // look up subjects.
    SerdNode base = serd_node_new_file_uri(reinterpret_cast<const std::uint8_t*>(path.c_str()), nullptr, nullptr, true);
    serd_env_set_base_uri(env, &base);
    // An ASSERT would not compile in a function that returns a value. With EXPECT the cleanup
    // below still runs and the statements read so far are returned.
    EXPECT_EQ(serd_reader_read_file(reader, reinterpret_cast<const std::uint8_t*>(path.c_str())), SERD_SUCCESS)
        << path;
    serd_node_free(&base);
    serd_reader_free(reader);
    serd_env_free(env);
    return statements;
}

/** What a range asks of a value. */
enum class Kind
{
    any, // the schema gives no range
    text,
    integer,
    number,
    resource,
};

// Whatever is not a listed datatype counts as a resource, which covers ranges that are classes. A
// datatype missing here, such as xsd:boolean, would also land there and its literals would fail
// Fits(), so a property with such a range needs its own branch first.
Kind KindOfRange(const std::string& range)
{
    const std::string xsd = kXsd;
    if (range == xsd + "string" || range == "http://lv2plug.in/ns/lv2core#Symbol" ||
        range == "http://www.w3.org/1999/02/22-rdf-syntax-ns#PlainLiteral" ||
        range == std::string(kRdfs) + "Literal")
        return Kind::text;
    if (range == xsd + "unsignedInt" || range == xsd + "nonNegativeInteger" || range == xsd + "integer" ||
        range == xsd + "int")
        return Kind::integer;
    if (range == xsd + "decimal" || range == xsd + "float" || range == xsd + "double")
        return Kind::number;
    return Kind::resource;
}

// Judges the type as written in the file. Turtle's bare 3 is an xsd:integer, 0.5 an xsd:decimal
// and 1e-7 an xsd:double, so all three fit a number but only the first an integer. A quoted "3"
// has no datatype and fits text alone.
bool Fits(const Statement& statement, Kind kind)
{
    const std::string xsd = kXsd;
    switch (kind)
    {
    case Kind::any:
        return true;
    case Kind::text:
        return statement.objectType == SERD_LITERAL && (statement.datatype.empty() || statement.datatype == xsd + "string");
    case Kind::integer:
        return statement.objectType == SERD_LITERAL && statement.datatype == xsd + "integer";
    case Kind::number:
        return statement.objectType == SERD_LITERAL &&
               (statement.datatype == xsd + "integer" || statement.datatype == xsd + "decimal" ||
                statement.datatype == xsd + "double");
    case Kind::resource:
        return statement.objectType == SERD_URI || statement.objectType == SERD_BLANK;
    }
    return false;
}

// The counterpart of Fits() for lilv's own node types. A number may be an int node too, because a
// default written as 0 reads back as an int and not as a float.
bool LilvFits(const LilvNode* node, Kind kind)
{
    switch (kind)
    {
    case Kind::any:
        return true;
    case Kind::text:
        return lilv_node_is_string(node);
    case Kind::integer:
        return lilv_node_is_int(node);
    case Kind::number:
        return lilv_node_is_int(node) || lilv_node_is_float(node);
    case Kind::resource:
        return lilv_node_is_uri(node) || lilv_node_is_blank(node);
    }
    return false;
}

TEST(TurtleSchema, EveryStatementHasTheTypeItsPropertysRangeDeclares)
{
    World world({VOLTARIUM_KX4_LV2_SYNTH, VOLTARIUM_KX4_LV2_EFFECT});
    // lilv reads a plug-in's own files (and its editor's) the first time a host asks about it.
    for (const char* uri : {"urn:orrexa:voltarium-kx4:synth", "urn:orrexa:voltarium-kx4:effect"})
    {
        const LilvPlugin* plugin = world.Plugin(uri);
        ASSERT_NE(plugin, nullptr) << uri;
        // The name itself is not used; asking for it triggers the load. The returned node belongs
        // to the caller.
        lilv_node_free(lilv_plugin_get_name(plugin));
    }
    // Properties whose schema gives no range: a control port's values and a scale point's are numbers; the state's
    // keys are ours.
    const std::string lv2 = "http://lv2plug.in/ns/lv2core#";
    const std::set<std::string> numbers = {lv2 + "default", lv2 + "minimum", lv2 + "maximum",
                                           "http://www.w3.org/1999/02/22-rdf-syntax-ns#value"};
    const std::set<std::string> ours = {"urn:orrexa:voltarium-kx4:state#patch",
                                        "urn:orrexa:voltarium-kx4:state#portUnits"};

    for (const char* bundle : {VOLTARIUM_KX4_LV2_SYNTH, VOLTARIUM_KX4_LV2_EFFECT})
        for (const char* file : {"manifest.ttl", "plugin.ttl", "editor.ttl"})
        {
            const std::string path = std::string(bundle) + "/" + file;
            const std::vector<Statement> statements = Read(path);
            // Guards against a pass without any checks: a file that yields no statements would
            // skip the loop below.
            EXPECT_GT(statements.size(), 3u) << path;
            for (const Statement& statement : statements)
            {
                // The object is cut to 60 bytes because a literal can be long, such as a whole
                // patch.
                SCOPED_TRACE(path + ": " + statement.predicate + " " + statement.object.substr(0, 60));
                // Stays in force for rdf:type, the one predicate that none of the branches below
                // handles: its value has to name a class.
                Kind kind = Kind::resource;
                if (numbers.count(statement.predicate) != 0)
                    kind = Kind::number;
                else if (ours.count(statement.predicate) != 0)
                    kind = Kind::text;
                else if (statement.predicate != "http://www.w3.org/1999/02/22-rdf-syntax-ns#type")
                {
                    const LilvNode* range =
                        lilv_world_get(world.Get(), world.Node(statement.predicate), world.Node(std::string(kRdfs) + "range"), nullptr);
                    // A missing range alone cannot tell an unknown property from one without a
                    // range. Any statement about the property in the loaded world makes it known,
                    // and a known one without a range accepts any value.
                    const bool known = lilv_world_ask(world.Get(), world.Node(statement.predicate), nullptr, nullptr);
                    ASSERT_TRUE(known) << "a property no loaded schema defines";
                    kind = range != nullptr ? KindOfRange(lilv_node_as_uri(range)) : Kind::any;
                    lilv_node_free(const_cast<LilvNode*>(range));
                }
                EXPECT_TRUE(Fits(statement, kind)) << "the value's type is not the range's";
                // A blank label belongs to the parse that made it, so the one from Read() cannot
                // be used to find the node in lilv's world.
                if (statement.blankSubject)
                    continue;
                LilvNodes* values = lilv_world_find_nodes(world.Get(), world.Node(statement.subject),
                                                          world.Node(statement.predicate), nullptr);
                // One fitting value is enough, as a subject may have several values for a
                // property. This checks the type lilv sees, not that this statement's own value is
                // among them.
                bool readBack = false;
                LILV_FOREACH (nodes, i, values)
                    readBack = readBack || LilvFits(lilv_nodes_get(values, i), kind);
                lilv_nodes_free(values);
                EXPECT_TRUE(readBack) << "lilv reads no value of the range's type";
            }
        }
}

} // namespace
} // namespace lv2_test
