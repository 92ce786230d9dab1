# The direction of the tree: every folder of src/ has a rank, and a folder may include and link only folders of a
# lower rank (its own included). Folders of equal rank stand beside each other and use neither. The configure step
# stops when a library links upwards or a source includes a header from above, so a crossing is caught before it
# is built on.
#
# voltarium_check_layers() checks the targets defined under src/ and the includes of every source there that name a
# ranked folder, quoted or in angle brackets; call it once every area has been added.

# The rank table: the one place the stack is written down. A folder not listed here stops the configure step.
set(VOLTARIUM_LAYER_RANKS
    platform          0
    duredod4         10
    engine_interface 15
    core             20
    resources        25
    lua_host         30
    gui              30
    lua_widgets      35
    modules          37
    parameters       38
    engine           40
    product_common   50
    standalone       60
    shells           60)

# Crossings allowed while a folder is being split, each "<from> -> <to>"; delete an entry once its crossing is gone.
# None today.
set(VOLTARIUM_LAYER_ALLOWANCES)

# The src/ folder a path lies in, "" outside src/.
function(_voltarium_layer_folder path out)
    set(folder "")
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/src" "${path}")
    if(NOT relative MATCHES "^\\.\\./" AND relative MATCHES "^([^/]+)(/|$)")
        set(folder "${CMAKE_MATCH_1}")
    endif()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Every target defined in <dir> and its sub-folders.
function(_voltarium_layer_targets dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        _voltarium_layer_targets("${child}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets <target> links or takes objects from, generator expressions opened: every word that names a target.
function(_voltarium_layer_uses target out)
    set(items "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES SOURCES INTERFACE_SOURCES)
        get_target_property(values ${target} ${property})
        if(values)
            list(APPEND items ${values})
        endif()
    endforeach()
    set(used "")
    foreach(item IN LISTS items)
        # A source file is only of interest for the objects of another target it names.
        if(NOT item MATCHES "\\$<" AND NOT TARGET "${item}")
            continue()
        endif()
        string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" words "${item}")
        foreach(word IN LISTS words)
            if(TARGET "${word}" AND NOT word STREQUAL target)
                list(APPEND used "${word}")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES used)
    set(${out} ${used} PARENT_SCOPE)
endfunction()

function(voltarium_check_layers)
    set(problems "")
    # rank_of_<folder> for each ranked folder, and the allowances as one searchable text.
    list(LENGTH VOLTARIUM_LAYER_RANKS last)
    math(EXPR last "${last} - 2")
    foreach(index RANGE 0 ${last} 2)
        list(GET VOLTARIUM_LAYER_RANKS ${index} folder)
        math(EXPR next "${index} + 1")
        list(GET VOLTARIUM_LAYER_RANKS ${next} rank_of_${folder})
    endforeach()
    set(allowances ";${VOLTARIUM_LAYER_ALLOWANCES};")

    # Links between the targets of src/. Imported targets and those outside src/ (dependencies, tools) have no rank.
    _voltarium_layer_targets("${PROJECT_SOURCE_DIR}/src" targets)
    foreach(target IN LISTS targets)
        get_target_property(dir ${target} SOURCE_DIR)
        _voltarium_layer_folder("${dir}" from)
        if(NOT DEFINED rank_of_${from})
            list(APPEND problems "  src/${from} has no rank (target ${target}): add it to VOLTARIUM_LAYER_RANKS")
            continue()
        endif()
        _voltarium_layer_uses(${target} used)
        foreach(dependency IN LISTS used)
            get_target_property(imported ${dependency} IMPORTED)
            if(imported)
                continue()
            endif()
            get_target_property(dependency_dir ${dependency} SOURCE_DIR)
            _voltarium_layer_folder("${dependency_dir}" to)
            if(to STREQUAL from OR NOT DEFINED rank_of_${to} OR rank_of_${to} LESS rank_of_${from})
                continue()
            endif()
            string(FIND "${allowances}" ";${from} -> ${to};" allowed)
            if(allowed EQUAL -1)
                list(APPEND problems "  ${target} (src/${from}) links ${dependency} (src/${to})")
            endif()
        endforeach()
    endforeach()

    # Includes of the sources under src/ that name a ranked folder, "core/..." or <core/...> alike; system and
    # third-party headers (<juce_core/...>, <sys/...>) name no ranked folder and pass. Written inline, without
    # function calls: this loop sees every include of the tree and must stay fast.
    file(GLOB_RECURSE sources RELATIVE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/src/*.h"
         "${PROJECT_SOURCE_DIR}/src/*.hpp" "${PROJECT_SOURCE_DIR}/src/*.cpp" "${PROJECT_SOURCE_DIR}/src/*.inl")
    foreach(source IN LISTS sources)
        string(REGEX MATCH "^[^/]+" from "${source}")
        if(NOT DEFINED rank_of_${from})
            list(APPEND problems "  src/${source}: src/${from} has no rank: add it to VOLTARIUM_LAYER_RANKS")
            continue()
        endif()
        file(STRINGS "${PROJECT_SOURCE_DIR}/src/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^/\">]+/")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "[\"<](([^/\">]+)/[^\">]*)[\">]" header "${line}")
            set(to "${CMAKE_MATCH_2}")
            if(to STREQUAL from OR NOT DEFINED rank_of_${to} OR rank_of_${to} LESS rank_of_${from})
                continue()
            endif()
            string(FIND "${allowances}" ";${from} -> ${to};" allowed)
            if(allowed EQUAL -1)
                list(APPEND problems "  src/${source} (src/${from}) includes ${CMAKE_MATCH_1} (src/${to})")
            endif()
        endforeach()
    endforeach()

    if(problems)
        list(JOIN problems "\n" text)
        message(FATAL_ERROR "Upward use between the folders of src/ (a folder may use only folders ranked below it in "
                            "cmake/VoltariumLayers.cmake):\n${text}")
    endif()
endfunction()
