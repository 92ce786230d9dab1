# Compiler launcher, warnings and sanitizers shared by every target of ours.

find_program(VOLTARIUM_CCACHE ccache)
if(VOLTARIUM_CCACHE)
    # JUCE expands __DATE__, so ccache only hits with time_macros sloppiness; units compiled from a precompiled
    # header (the tests') are cached only with pch_defines too.
    set(CMAKE_C_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${VOLTARIUM_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${VOLTARIUM_CCACHE})
endif()

# lld (Debian's lld) links in a third of the time the system linker takes; without it that one links the same.
find_program(VOLTARIUM_LLD ld.lld)
if(VOLTARIUM_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Line tables are all that backtraces and sanitizer reports need; full debug information makes every object several
# times larger and every compile and link slower. VOLTARIUM_DEBUG_INFO=full restores it for a debugger session.
set(VOLTARIUM_DEBUG_INFO "lines" CACHE STRING "Debug information of RelWithDebInfo builds: lines or full")
set_property(CACHE VOLTARIUM_DEBUG_INFO PROPERTY STRINGS lines full)
if(VOLTARIUM_DEBUG_INFO STREQUAL "lines")
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
elseif(NOT VOLTARIUM_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "VOLTARIUM_DEBUG_INFO is lines or full, not ${VOLTARIUM_DEBUG_INFO}")
endif()

# Unity builds: the sources of each of our targets are compiled in batches, so that the JUCE and GoogleTest headers
# most of them include are parsed once per batch instead of once per source. Third-party code (the JUCE modules) is
# defined before this takes effect and keeps its own units.
option(VOLTARIUM_UNITY_BUILD "Compile each target's sources in batches" ON)
set(VOLTARIUM_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

set(VOLTARIUM_SANITIZE "" CACHE STRING "Sanitizers for the tests: address,undefined or thread")

if(VOLTARIUM_SANITIZE)
    # -O1, as the sanitizers' own guidance has it: instrumented code takes nearly twice as long to compile at -O2,
    # and with less inlining the reports keep more of the stack.
    add_compile_options(-fsanitize=${VOLTARIUM_SANITIZE} -fno-omit-frame-pointer $<$<CONFIG:RelWithDebInfo>:-O1>)
    add_link_options(-fsanitize=${VOLTARIUM_SANITIZE})
endif()

# libFuzzer targets (tests/fuzz); needs clang. Everything is built with coverage and the address and undefined
# sanitizers, so build them in a folder of their own.
option(VOLTARIUM_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(VOLTARIUM_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VOLTARIUM_FUZZ needs clang: CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Our own code is warning-free under -Wall -Wextra; third-party code is not held to it.
function(voltarium_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VOLTARIUM_SANITIZE)
        # GCC's flow analysis takes the sanitizers' instrumentation for paths of the program and gives false alarms
        # there (an index its loop cannot reach, std::regex's states read before written); the plain build keeps
        # both warnings.
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-maybe-uninitialized)
    endif()
endfunction()

# Shared libraries export only their entry points and must resolve every symbol.
function(voltarium_export_only target version_script)
    target_link_options(${target} PRIVATE
        "-Wl,--version-script=${version_script}"
        "-Wl,--no-undefined")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${version_script}")
endfunction()

# The data root fixed at build time; the product folder with its scripts and data folders lies beneath it.
set(VOLTARIUM_DATA_ROOT "/opt" CACHE PATH "Install data root; the product folder is <root>/Orrexa/Voltarium KX-4")
set(VOLTARIUM_PRODUCT_INSTALL_DIR "${VOLTARIUM_DATA_ROOT}/Orrexa/Voltarium KX-4")
# The data folders as the build assembles them; the tests point the image, font and definition caches here.
set(VOLTARIUM_DATA_BUILD_DIR "${PROJECT_BINARY_DIR}/products/voltarium_kx4/data")

# Developer builds let ORX_LOAD_FROM_BUILD_DIRECTORY and LUA_PATH steer where scripts load from; release packages
# turn this off so that only the installed scripts run.
option(VOLTARIUM_DEVELOPER_BUILD "Honour the developer script-loading environment variables" ON)
