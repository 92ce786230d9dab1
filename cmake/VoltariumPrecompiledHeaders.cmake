# Precompiled headers for the targets whose sources spend most of their compile time parsing JUCE and GoogleTest.
#
# Parsing JUCE's module headers costs several seconds in every source that includes them, and GoogleTest another
# second or two in every test source. A few holder targets compile those headers once per build folder; every other
# target of ours reuses the holder that matches it (same compile flags, same JUCE definitions):
#   voltarium_pch_juce_library  JUCE and the standard library, for our libraries that link JUCE
#   voltarium_pch_juce_test     the same plus GoogleTest, for test binaries that link JUCE
#   voltarium_pch_test          GoogleTest and the standard library, for the other test binaries
# The headers are force-included ahead of each source of those targets.
#
# One cost: GCC 12 reports its known false -Warray-bounds and -Wstringop-overflow/-overread inside libstdc++'s string concatenation
# (bits/char_traits.h) in sources that use a precompiled header, where the system-header rule hides it otherwise,
# and neither that rule nor a diagnostic pragma around the include reaches it. Those targets build without
# these warnings when the option is on; builds without precompiled headers (the default) keep them.
#
# Off by default: GCC's precompiled headers differ from one build to the next, so ccache misses every source that
# uses them in a fresh build folder, and with a warm shared cache that costs far more than it saves. scripts/test
# turns them on where the compiler cache is cold (a fresh machine), where they pay.
option(VOLTARIUM_PRECOMPILED_HEADERS "Precompile JUCE and GoogleTest headers for the targets that include them" OFF)

set(_voltarium_pch_std_headers
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
set(_voltarium_pch_juce_headers
    <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h> <juce_gui_extra/juce_gui_extra.h>
    <juce_audio_basics/juce_audio_basics.h> <juce_audio_devices/juce_audio_devices.h>
    <juce_audio_formats/juce_audio_formats.h> <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_utils/juce_audio_utils.h>)

# Whether <target> links voltarium_juce, directly or through the libraries it links.
function(_voltarium_links_juce target out)
    set(pending ${target})
    set(seen "")
    set(found OFF)
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL "voltarium_juce")
            set(found ON)
            break()
        endif()
        get_target_property(type ${current} TYPE)
        set(links "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        # Entries may be generator expressions ($<LINK_ONLY:...>, $<IF:...>): every name in them that is a target
        # counts.
        string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" names "${links}")
        foreach(name IN LISTS names)
            if(TARGET ${name} AND NOT name IN_LIST seen)
                list(APPEND pending ${name})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_voltarium_collect_targets directory out)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        _voltarium_collect_targets("${child}" child_targets)
        list(APPEND targets ${child_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_voltarium_add_pch_holder name type)
    set(source "${PROJECT_BINARY_DIR}/precompiled_headers/${name}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Holds the precompiled headers other targets reuse.\n")
    if(type STREQUAL "EXECUTABLE")
        add_executable(${name} "${source}")
    else()
        add_library(${name} STATIC "${source}")
    endif()
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    voltarium_warnings(${name})
endfunction()

# Called once at the end of the top-level CMakeLists.txt, when every target exists.
function(voltarium_precompile_headers)
    if(NOT VOLTARIUM_PRECOMPILED_HEADERS)
        return()
    endif()
    _voltarium_collect_targets("${PROJECT_SOURCE_DIR}" targets)
    get_property(tests GLOBAL PROPERTY VOLTARIUM_TEST_TARGETS)

    _voltarium_add_pch_holder(voltarium_pch_juce_library STATIC)
    target_link_libraries(voltarium_pch_juce_library PRIVATE voltarium_juce)
    target_precompile_headers(voltarium_pch_juce_library PRIVATE
        ${_voltarium_pch_std_headers} ${_voltarium_pch_juce_headers})

    _voltarium_add_pch_holder(voltarium_pch_juce_test EXECUTABLE)
    set_property(TARGET voltarium_pch_juce_test PROPERTY VOLTARIUM_SHARED_JUCE ON)
    target_link_libraries(voltarium_pch_juce_test PRIVATE GTest::gtest_main voltarium_juce)
    target_precompile_headers(voltarium_pch_juce_test PRIVATE
        <gtest/gtest.h> ${_voltarium_pch_std_headers} ${_voltarium_pch_juce_headers})

    _voltarium_add_pch_holder(voltarium_pch_test EXECUTABLE)
    target_link_libraries(voltarium_pch_test PRIVATE GTest::gtest_main)
    target_precompile_headers(voltarium_pch_test PRIVATE <gtest/gtest.h> ${_voltarium_pch_std_headers})

    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(source_dir ${target} SOURCE_DIR)
        _voltarium_links_juce(${target} links_juce)
        set(holder "")
        if(target IN_LIST tests)
            if(links_juce)
                set(holder voltarium_pch_juce_test)
            else()
                set(holder voltarium_pch_test)
            endif()
        elseif(links_juce AND type MATCHES "^(STATIC|OBJECT)_LIBRARY$"
               AND source_dir MATCHES "^${PROJECT_SOURCE_DIR}/(src|tools)/")
            set(holder voltarium_pch_juce_library)
        endif()
        if(holder)
            target_precompile_headers(${target} REUSE_FROM ${holder})
            target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
        endif()
    endforeach()
endfunction()
