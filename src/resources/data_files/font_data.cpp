/*
 * Tests font bytes by opening them with a FreeType library created and released within each call.
 */
#include "resources/data_files/font_data.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool IsUsableFontData(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
    {
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        return false;
    }
    FT_Face face = nullptr;
    bool usable = false;
    // FreeType reads the caller's memory without copying it, so the data must stay valid until
    // FT_Done_Face.
    if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0, &face) == 0)
    {
        usable = face->num_charmaps > 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return usable;
}
