#pragma once

#include <vector>

#include "core/llon/llon.h"
#include "engine/load_message.h"

namespace Voltarium
{

class Module;

/** The saved settings of the two output effects, as patches keep them: the array items of a patch's "effects"
    entry are module records ("Module", type, state version, id, display name, CV values, attenuators, ...), the
    delay under id 90000000 and the reverb under id 90000001. */
struct OutputEffectRecords
{
    static constexpr int kDelayId = 90000000;
    static constexpr int kReverbId = 90000001;

    const orx::Llon* delay = nullptr; ///< points into the effects table; null for none
    const orx::Llon* reverb = nullptr;

    /** Picks the records out of an "effects" entry (anything but a table holds none). A later record under an id
        replaces an earlier one; a record whose type does not fit its id is reported and skipped. An item that is
        not a table adds one patch-data warning to messages and is skipped. */
    static OutputEffectRecords Find(const orx::Llon& effects, std::vector<LoadMessage>& messages);
};

/** Applies an effect record's state version, CV values and attenuators to the module. Values that do not convert
    leave the module as it was and add a warning to messages. */
void ApplyOutputEffectRecord(Module& module, const orx::Llon& record, std::vector<LoadMessage>& messages);

} // namespace Voltarium
