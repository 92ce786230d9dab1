#pragma once

namespace orx
{

/** Asks the X server to report the auto-repeat of a held key as presses alone, with no release before each. The
    framework tells such a release from a real one only by the press that follows it in its queue, and on a busy
    machine that press may not have been read yet: a held key would seem let go and pressed again, and a note
    played from the computer keyboard would stop and start. Changes the framework's own connection to the server,
    which only the standalone program may: a plug-in's is its host's business. Answers whether the server agreed;
    without a display it does nothing. Message thread only. */
bool reportKeyRepeatsAsPressesOnly();

} // namespace orx
