# JUCE's modules, compiled from a copy in the build folder with the patches of cmake/patches/juce applied.
#
# JUCE 7.0.5 has faults that reach the host process a plug-in runs in (ChildProcess closed its pipe twice, and the X
# windowing runs a child process when a plug-in starts it). The system's files are never changed: the configure step
# copies the modules the build compiles into the build folder, applies every patch in name order, and points JUCE's
# module targets at the copy. The copy is made again when a patch or the installed modules change; a patch that
# does not apply stops the configure step.

include(VoltariumPatching)
set(VOLTARIUM_JUCE_PATCH_DIR "${PROJECT_SOURCE_DIR}/cmake/patches/juce")
set(_voltarium_juce_copy_root "${CMAKE_BINARY_DIR}/juce-source")
set(VOLTARIUM_JUCE_SOURCE_DIR "${_voltarium_juce_copy_root}/modules")

# The JUCE targets reachable from `targets` (aliases resolved), into `out`.
function(_voltarium_juce_target_closure out)
    set(pending ${ARGN})
    set(seen "")
    while(pending)
        list(POP_FRONT pending name)
        if(NOT TARGET "${name}")
            continue()
        endif()
        get_target_property(aliased "${name}" ALIASED_TARGET)
        if(aliased)
            set(name "${aliased}")
        endif()
        if(name IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${name}")
        get_target_property(links "${name}" INTERFACE_LINK_LIBRARIES)
        if(links)
            list(APPEND pending ${links})
        endif()
    endwhile()
    set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The files a patch changes, relative to the modules folder.
function(_voltarium_juce_patched_files patch out)
    file(STRINGS "${patch}" lines REGEX "^\\+\\+\\+ b/")
    set(files "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]*).*$" "\\1" file "${line}")
        list(APPEND files "${file}")
    endforeach()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# voltarium_juce_compile_patched(<module targets...>)
# Copies the modules behind the given JUCE module targets (and those they depend on), patches the copy and makes the
# targets name the copy's sources and include folders instead of the system's.
function(voltarium_juce_compile_patched)
    _voltarium_juce_target_closure(targets ${ARGN})
    set(modules "")
    foreach(target IN LISTS targets)
        get_target_property(module_path "${target}" INTERFACE_JUCE_MODULE_PATH)
        if(module_path)
            list(APPEND modules "${target}")
        endif()
    endforeach()

    # A patch added, removed or edited runs the configure step again.
    file(GLOB patches CONFIGURE_DEPENDS "${VOLTARIUM_JUCE_PATCH_DIR}/*.patch")
    list(SORT patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    # What the copy is made from: the installed modules (their headers' times change with the package) and each
    # patch's text.
    set(recipe "${JUCE_MODULES_DIR} ${JUCE_VERSION}\n")
    foreach(module IN LISTS modules)
        file(TIMESTAMP "${JUCE_MODULES_DIR}/${module}/${module}.h" time "%Y-%m-%dT%H:%M:%S" UTC)
        string(APPEND recipe "${module} ${time}\n")
    endforeach()
    voltarium_patch_recipe(patch_recipe ${patches})
    string(APPEND recipe "${patch_recipe}")

    set(recipe_file "${_voltarium_juce_copy_root}/recipe.txt")
    voltarium_copy_outdated(outdated "${recipe_file}" "${recipe}" "${VOLTARIUM_JUCE_SOURCE_DIR}")
    if(outdated)
        message(STATUS "Copying and patching JUCE's modules into ${VOLTARIUM_JUCE_SOURCE_DIR}")
        # Made in a scratch folder and moved into place whole, so an interrupted configure makes it again.
        set(scratch "${_voltarium_juce_copy_root}/making")
        file(REMOVE_RECURSE "${scratch}" "${recipe_file}")
        foreach(module IN LISTS modules)
            file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${scratch}")
        endforeach()
        voltarium_apply_patches("${scratch}" "JUCE ${JUCE_VERSION} in ${JUCE_MODULES_DIR}" ${patches})
        # The copy keeps the installed files' times. A file that only the previous patches changed is back to its
        # old time, older than the objects built from the patched text: a new time makes them build again.
        file(GLOB previous "${_voltarium_juce_copy_root}/applied/*.patch")
        foreach(patch IN LISTS previous)
            _voltarium_juce_patched_files("${patch}" files)
            foreach(file IN LISTS files)
                if(EXISTS "${scratch}/${file}")
                    file(TOUCH "${scratch}/${file}")
                endif()
            endforeach()
        endforeach()
        file(REMOVE_RECURSE "${VOLTARIUM_JUCE_SOURCE_DIR}" "${_voltarium_juce_copy_root}/applied")
        file(RENAME "${scratch}" "${VOLTARIUM_JUCE_SOURCE_DIR}")
        if(patches)
            file(COPY ${patches} DESTINATION "${_voltarium_juce_copy_root}/applied")
        endif()
        file(WRITE "${recipe_file}" "${recipe}")
    endif()

    # Every path into the system's modules now names the copy.
    set(properties INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_DIRECTORIES
        INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS INTERFACE_JUCE_MODULE_PATH)
    foreach(target IN LISTS targets)
        get_target_property(imported "${target}" IMPORTED)
        if(imported)
            continue()
        endif()
        foreach(property IN LISTS properties)
            get_target_property(value "${target}" ${property})
            string(FIND "${value}" "${JUCE_MODULES_DIR}" at)
            if(value AND NOT at EQUAL -1)
                string(REPLACE "${JUCE_MODULES_DIR}" "${VOLTARIUM_JUCE_SOURCE_DIR}" value "${value}")
                set_property(TARGET "${target}" PROPERTY ${property} "${value}")
            endif()
        endforeach()
    endforeach()
endfunction()
