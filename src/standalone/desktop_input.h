#pragma once

#include <chrono>
#include <string>

namespace orx
{

/** Types as the desktop does, before the first window opens: the character type of the user's locale (LC_CTYPE
    only, so numbers and the order of texts stay as the program's "C" has them), and the input method that
    XMODIFIERS names (IBus, fcitx) where its server answers within a second. Otherwise, and where XMODIFIERS names
    none, the framework composes dead keys and the Compose key itself, through the compose tables of the locale the
    environment names: a server that holds its X selection but has hung would hold the program's start for good.
    A locale the X library cannot type in leaves "C".

    Standalone program only: a plug-in types under its host's settings and changes none of them. */
void TakeTheDesktopsTyping();

/** The input-method server that an XMODIFIERS value names ("ibus" for "@im=ibus"); "" where it names none, or
    names the X library's own tables ("none", "local"). */
std::string NamedInputMethodServer(const char* modifiers);

/** Whether the server of that name answers on the default display within `patience`, asked on a connection of
    its own as an X input method is first asked: its selection converted to the locales it serves, then to its
    transports. */
bool InputMethodServerAnswers(const std::string& name, std::chrono::milliseconds patience);

} // namespace orx
