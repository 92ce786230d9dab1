#pragma once

// Text typed on the X server's keyboard as a hand types it, each key straight after the one before, with nothing
// waiting for the program in between.

#include "dialogs_fixture.h"

#include <string>

namespace dialogs_test
{

/** Types ASCII letters (capitals with Shift), digits, spaces and the punctuation of file names (". , / - _"). */
inline void TypeText(const XHand& hand, const std::string& text)
{
    for (const char c : text)
    {
        if (c >= 'A' && c <= 'Z')
            hand.Key(static_cast<KeySym>(c - 'A' + 'a'), false, true);
        else if (c == ' ')
            hand.Key(XK_space);
        else if (c == '.')
            hand.Key(XK_period);
        else if (c == ',')
            hand.Key(XK_comma);
        else if (c == '/')
            hand.Key(XK_slash);
        else if (c == '-')
            hand.Key(XK_minus);
        else if (c == '_')
            hand.Key(XK_minus, false, true);
        else
            hand.Key(static_cast<KeySym>(c));
    }
}

} // namespace dialogs_test
