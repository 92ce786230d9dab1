# One precompiled header per build for every test binary: the standard and GoogleTest headers that nearly every test
# source includes, and the framework's for the binaries that see its headers (tests/support/precompiled). Parsed
# once instead of in each of some three hundred units, it takes the largest share out of compiling the tests.
#
# GCC uses a precompiled header only in a unit compiled with the same code-generation options, so each of the two
# is made by a small executable of its own that takes the test binaries' options (voltarium_test_options); the
# test binaries reuse its header. Sources that must start from their own first line (the allocator replacement, the
# crash report) are marked to go without it.

option(VOLTARIUM_PRECOMPILED_HEADERS "Compile the tests from a shared precompiled header" ON)

# Whether <target>'s compile usage requirements include the framework's: its links and, from there on, what each
# linked target passes on to its users (links that only link, $<LINK_ONLY:...>, pass on no headers).
function(_voltarium_sees_juce target out)
    set(pending ${target})
    set(seen "")
    set(first TRUE)
    while(pending)
        list(POP_FRONT pending name)
        if(name IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${name}")
        get_target_property(aliased "${name}" ALIASED_TARGET)
        if(aliased)
            set(name "${aliased}")
        endif()
        if(name STREQUAL "voltarium_juce")
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        if(first)
            get_target_property(links "${name}" LINK_LIBRARIES)
            set(first FALSE)
        else()
            get_target_property(links "${name}" INTERFACE_LINK_LIBRARIES)
        endif()
        foreach(item IN LISTS links)
            if(item MATCHES "^\\$<LINK_ONLY:")
                continue()
            endif()
            string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" words "${item}")
            foreach(word IN LISTS words)
                if(TARGET "${word}")
                    list(APPEND pending "${word}")
                endif()
            endforeach()
        endforeach()
    endwhile()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# voltarium_test_precompiled_headers(): call once every test binary is defined.
function(voltarium_test_precompiled_headers)
    get_property(tests GLOBAL PROPERTY VOLTARIUM_TEST_TARGETS)
    if(NOT VOLTARIUM_PRECOMPILED_HEADERS OR NOT tests)
        return()
    endif()

    set(source "${CMAKE_BINARY_DIR}/precompiled/provider.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Only here to make the precompiled header of its target.\n")
    foreach(flavour common with_juce)
        set(provider voltarium_test_pch_${flavour})
        add_executable(${provider} EXCLUDE_FROM_ALL "${source}")
        set_property(TARGET ${provider} PROPERTY UNITY_BUILD OFF)
        voltarium_test_options(${provider})
        target_link_libraries(${provider} PRIVATE GTest::gtest_main)
        target_precompile_headers(${provider} PRIVATE
            "${PROJECT_SOURCE_DIR}/tests/support/precompiled/${flavour}.h")
    endforeach()
    target_link_libraries(voltarium_test_pch_with_juce PRIVATE voltarium_juce)

    foreach(test IN LISTS tests)
        # A binary instrumented on its own (a sanitizer of its own in a plain build) cannot use a header made
        # without that instrumentation; the sanitizer of a sanitizer build is every target's, the header's too.
        get_target_property(options ${test} COMPILE_OPTIONS)
        if(VOLTARIUM_SANITIZE)
            list(REMOVE_ITEM options "-fsanitize=${VOLTARIUM_SANITIZE}")
        endif()
        if(options MATCHES "-fsanitize=")
            continue()
        endif()
        _voltarium_sees_juce(${test} juce)
        if(juce)
            target_precompile_headers(${test} REUSE_FROM voltarium_test_pch_with_juce)
        else()
            target_precompile_headers(${test} REUSE_FROM voltarium_test_pch_common)
        endif()
    endforeach()
endfunction()
