#pragma once

// Text fields of the interface: their lengths, and the one safe way to fill them.

#include <cstddef>

/** Longest texts, in characters without the terminating zero, for the fields a plug-in writes. */
enum VstStringConstants : int
{
    kVstMaxProgNameLen = 24,   // effGetProgramName, effGetProgramNameIndexed
    kVstMaxParamStrLen = 8,    // effGetParamLabel, effGetParamDisplay, effGetParamName (hosts often allow more)
    kVstMaxVendorStrLen = 64,  // effGetVendorString, audioMasterGetVendorString
    kVstMaxProductStrLen = 64, // effGetProductString, audioMasterGetProductString
    kVstMaxEffectNameLen = 32, // effGetEffectName
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100,
};

/** Copies at most `maxChars` characters of `source` into `destination` and always ends it with a zero, so the
    destination needs room for maxChars + 1 bytes. A null source writes an empty text. */
inline char* copyVstString(char* destination, const char* source, std::size_t maxChars) noexcept
{
    std::size_t i = 0;
    if (source != nullptr)
    {
        for (; i < maxChars && source[i] != '\0'; ++i)
        {
            destination[i] = source[i];
        }
    }
    destination[i] = '\0';
    return destination;
}
