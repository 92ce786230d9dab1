/*
 * Binds the document class for Lua scripts. Serialize and CheckIfControlChanged go straight to the
 * document, while CreateNewModule passes through an adapter that fills in arguments a script left
 * out and turns output parameters into return values.
 */
#include "engine/lua/document_lua.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "engine/document.h"
#include "engine/lua/create_new_module.h"
#include "platform/luaintf/LuaIntf.h"

namespace Voltarium
{

namespace
{

std::tuple<bool, std::string, std::string> CreateNewModule(Document& document, std::string typeName,
                                                           std::optional<std::int64_t> rack, std::optional<bool> drag)
{
    std::string resultName;
    std::string message;
    // Without a rack the document chooses the row, and without a drag flag the module is placed at
    // once.
    const bool ok = CreateNewModuleInDocument(document, typeName, rack.value_or(Document::kAnyRack),
                                              drag.value_or(false), resultName, message);
    // The tuple reaches the script as three separate results, in this order.
    return {ok, resultName, message};
}

} // namespace

void BindDocumentClass(lua_State* L)
{
    LuaIntf::LuaBinding(L)
        .beginModule("voltariumSynth")
        .beginClass<Document>("VoltariumDocument")
        .addFunction("Serialize", [](Document& document) { return document.Serialize(); })
        .addFunction("CreateNewModule", &CreateNewModule)
        .addFunction("CheckIfControlChanged", &Document::CheckIfControlChanged)
        .endClass()
        .endModule();
}

} // namespace Voltarium
