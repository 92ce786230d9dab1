#pragma once

// The first stage of reading a patch: its text parsed into a table, the version record checked and a format-1
// table held against the reader's bounds. Nothing is built here, so this is all that text from outside reaches
// before a document creates a single module.

#include <optional>
#include <string>

#include "core/llon/llon.h"
#include "engine/load_message.h"

namespace Voltarium
{

/** Reads patch text into patch. Returns the error message (code 0 or 1) that refuses the patch: text too long,
    text that does not parse ("Corrupted patch data", with a diagnostic line), no table, a bad version record, a
    bound broken, or another format number. Nothing means patch is a format-1 table within the bounds, whose
    "racks" and "connections" entries the document's reader still has to check. */
std::optional<LoadMessage> ReadPatchText(const std::string& text, orx::Llon& patch);

} // namespace Voltarium
