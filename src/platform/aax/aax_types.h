#pragma once

// Basic types and constants of our AAX stand-in: result codes, four-character ids, categories, stem formats and
// view-container kinds. Only what the AAX shell uses is declared; the numbers are those the shell reports.

#include <cstdint>

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t; // four-character code, first character in the most significant byte
using AAX_CParamID = const char*;  // parameter identifier text
using AAX_CSampleRate = double;
using AAX_CProcPtrID = std::int32_t;

inline constexpr AAX_Result AAX_SUCCESS = 0;
inline constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;
inline constexpr AAX_Result AAX_ERROR_INVALID_CHUNK_INDEX = -20006;
inline constexpr AAX_Result AAX_ERROR_INVALID_CHUNK_ID = -20007;
inline constexpr AAX_Result AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008;
inline constexpr AAX_Result AAX_ERROR_INVALID_PARAMETER_ID = -20002;

/** Four-character code as a 32-bit value ('ORX ' and so on). */
constexpr AAX_CTypeID AAX_FourCC(char a, char b, char c, char d) noexcept
{
    return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(c)) << 8) |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(d));
}

/** Plug-in categories a description names. */
enum AAX_EPlugInCategory : std::uint32_t
{
    AAX_ePlugInCategory_SWGenerators = 2048,
    AAX_ePlugInCategory_Effect = 8192,
};

/** Channel layouts; the lowest 12 bits hold the channel count. */
enum AAX_EStemFormat : std::uint32_t
{
    AAX_eStemFormat_Mono = (0u << 16) | 1u,
    AAX_eStemFormat_Stereo = (1u << 16) | 2u,
};

/** What a view container's native pointer is. Linux hosts have no native kind of their own here. */
enum AAX_EViewContainer_Type : std::int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_HWND = 3,
};

/** Creation procedures a description registers. */
inline constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectParameters = 0;
inline constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectGUI = 1;

/** A view size: vertical and horizontal extent in pixels. */
struct AAX_Point
{
    float vert = 0.0f;
    float horz = 0.0f;
};
