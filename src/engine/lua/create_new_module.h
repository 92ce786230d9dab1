#pragma once

#include <cstdint>
#include <string>

namespace Voltarium
{

class Document;

/** Adds a module of a type to a document as one undoable user operation "Add <display name>", the body of the
    scripts' VoltariumDocument:CreateNewModule.

    Without drag the module goes to rack row `rack` (-1 or less: where the document chooses), the operation is
    recorded and the rack view scrolls the new panel into view. With drag the panel is created in the rack's
    staging place and starts moving under the mouse: a drop records the operation, a move that ends otherwise
    removes the module again and cancels it.

    Answers whether a module was made, with resultName the load-result name ("kLoadGood", "kNoSpaceLeft", ...)
    and message a text for the user ("" when all went well). Never throws; every failure (unknown type, no room,
    no panel to move) leaves neither module nor panel nor undo step behind, and prints no more than the
    operations it calls do. UI thread. */
bool CreateNewModuleInDocument(Document& document, const std::string& typeName, std::int64_t rack, bool drag,
                               std::string& resultName, std::string& message);

} // namespace Voltarium
