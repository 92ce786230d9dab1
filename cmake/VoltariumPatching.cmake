# Applying the patches of cmake/patches/<dependency>/ to a copy of a dependency's source in the build folder, as the
# JUCE and Lua copies are made (VoltariumJuceSource.cmake, VoltariumLua.cmake).

find_program(VOLTARIUM_PATCH patch REQUIRED)

# voltarium_patch_recipe(<out> <patches...>): the patches' part of what a copy is made from, a line for each patch
# with its name and the hash of its text, so that an edited patch makes the copy again.
function(voltarium_patch_recipe out)
    set(recipe "")
    foreach(patch IN LISTS ARGN)
        file(SHA256 "${patch}" hash)
        get_filename_component(name "${patch}" NAME)
        string(APPEND recipe "${name} ${hash}\n")
    endforeach()
    set(${out} "${recipe}" PARENT_SCOPE)
endfunction()

# voltarium_apply_patches(<folder> <what> <patches...>): applies each patch in the order given to the folder with
# GNU patch, exactly (no fuzz); one that does not apply stops the configure step, saying it does not apply to <what>.
function(voltarium_apply_patches folder what)
    foreach(patch IN LISTS ARGN)
        execute_process(
            COMMAND "${VOLTARIUM_PATCH}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -d "${folder}"
                    -i "${patch}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} does not apply to ${what}:\n${output}")
        endif()
    endforeach()
endfunction()

# voltarium_copy_outdated(<out> <recipe file> <recipe> <path>): whether a patched copy must be made again: the recipe
# file of the copy there says it was made from another recipe, or the copy lacks <path>.
function(voltarium_copy_outdated out recipe_file recipe path)
    set(made "")
    if(EXISTS "${recipe_file}")
        file(READ "${recipe_file}" made)
    endif()
    if(NOT made STREQUAL recipe OR NOT EXISTS "${path}")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()
