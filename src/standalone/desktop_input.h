#pragma once

namespace orx
{

/** Types as the desktop does, before the first window opens: the character type of the user's locale (LC_CTYPE
    only, so numbers and the order of texts stay as the program's "C" has them), and the input method that
    XMODIFIERS names (IBus, fcitx). Where that names a server that is not running, the X library's own compose
    tables for the locale serve instead, so dead keys and the Compose key still compose. A locale the X library
    cannot type in leaves "C".

    Standalone program only: a plug-in types under its host's settings and changes none of them. */
void TakeTheDesktopsTyping();

} // namespace orx
