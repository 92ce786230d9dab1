# Third-party libraries, all from Debian packages.

find_package(PkgConfig REQUIRED)

# JUCE's own checks for these are optional; a missing package would only show up later as a compile error.
pkg_check_modules(VOLTARIUM_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(VOLTARIUM_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(VOLTARIUM_X11 REQUIRED IMPORTED_TARGET x11)
# The tests that act as a person would move the server's pointer and keys through its test extension.
pkg_check_modules(VOLTARIUM_XTST REQUIRED IMPORTED_TARGET xtst)
# The LV2 shell's headers, and the host library its tests load the bundles with.
pkg_check_modules(VOLTARIUM_LV2 REQUIRED IMPORTED_TARGET lv2)
pkg_check_modules(VOLTARIUM_LILV REQUIRED IMPORTED_TARGET lilv-0)
# Dead keys and Compose compose through libxkbcommon's compose tables (linked dynamically; a C library of the system).
pkg_check_modules(VOLTARIUM_XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(VOLTARIUM_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VOLTARIUM_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(VOLTARIUM_CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
# JACK: JUCE needs only the headers and loads the library at run time.
pkg_check_modules(VOLTARIUM_JACK REQUIRED jack)

find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
find_package(JUCE 7.0.5 CONFIG REQUIRED)

# The dynamic loader's library as a target, since every link item of ours must name one.
add_library(voltarium_dl INTERFACE IMPORTED)
set_property(TARGET voltarium_dl PROPERTY IMPORTED_LIBNAME ${CMAKE_DL_LIBS})

# ---------------------------------------------------------------------------------------------------------------
# JUCE, compiled once into one static library that every target links.
#
# JUCE hosts VST2 plug-ins through fst, whose AEffect speaker arrangement declares `speakers[]` where JUCE writes
# eight entries. A copy of the header with `speakers[8]` is made in the build folder and searched first.
set(VOLTARIUM_VST2_HOST_INCLUDE "${CMAKE_BINARY_DIR}/vst2_host_include")
foreach(header aeffect.h aeffectx.h fst.h)
    configure_file("/usr/include/pluginterfaces/vst2.x/${header}"
        "${VOLTARIUM_VST2_HOST_INCLUDE}/pluginterfaces/vst2.x/${header}" COPYONLY)
endforeach()
file(READ "${VOLTARIUM_VST2_HOST_INCLUDE}/pluginterfaces/vst2.x/fst.h" _voltarium_fst)
string(REPLACE "speakers[];" "speakers[8];" _voltarium_fst "${_voltarium_fst}")
file(WRITE "${VOLTARIUM_VST2_HOST_INCLUDE}/pluginterfaces/vst2.x/fst.h" "${_voltarium_fst}")

#
# The modules are compiled from a patched copy in the build folder (cmake/VoltariumJuceSource.cmake).
include(VoltariumJuceSource)
set(_voltarium_juce_modules
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils)
voltarium_juce_compile_patched(${_voltarium_juce_modules})

# The module sources are compiled once, into objects that go both into a static library and into a shared one.
# Deliverables (plug-in libraries, the standalone program, tools, benchmarks) link the static library: each
# plug-in keeps its own copy, which its version script hides. Test binaries link the shared one instead, so that
# a hundred test programs do not each carry (and link) a copy of their own. A target selects the shared library
# with the VOLTARIUM_SHARED_JUCE property (voltarium_add_test sets it); everyone else just links voltarium_juce.
add_library(voltarium_juce_objects OBJECT)
target_link_libraries(voltarium_juce_objects
    PRIVATE
        ${_voltarium_juce_modules}
    PUBLIC
        PkgConfig::VOLTARIUM_ALSA
        PkgConfig::VOLTARIUM_FREETYPE
        PkgConfig::VOLTARIUM_X11
        PkgConfig::VOLTARIUM_XKBCOMMON
        PkgConfig::VOLTARIUM_PNG
        PkgConfig::VOLTARIUM_JPEG
        ZLIB::ZLIB
        Threads::Threads
        ${CMAKE_DL_LIBS})
target_compile_definitions(voltarium_juce_objects
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_STANDALONE_APPLICATION=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
target_include_directories(voltarium_juce_objects BEFORE PRIVATE "${VOLTARIUM_VST2_HOST_INCLUDE}")
# JACK as an audio device type besides ALSA. The switch only selects code inside the library's own sources (no
# header depends on it), so it is kept out of the definitions users see and changing it rebuilds nothing else.
target_compile_options(voltarium_juce_objects PRIVATE -DJUCE_JACK=1)
# The JACK client name other programs show for the standalone (src/standalone/product_name.h says the same).
target_compile_options(voltarium_juce_objects PRIVATE "-DJUCE_JACK_CLIENT_NAME=\"Voltarium KX-4\"")
# Third-party code is not held to our warning flags.
target_compile_options(voltarium_juce_objects PRIVATE -w)
# The shared library must export JUCE, so its objects keep default visibility; the plug-ins' version scripts hide
# it again in each plug-in. Without semantic interposition the code is optimised as if it were hidden.
set_target_properties(voltarium_juce_objects PROPERTIES
    CXX_VISIBILITY_PRESET default C_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
target_compile_options(voltarium_juce_objects PRIVATE -fno-semantic-interposition)
if(VOLTARIUM_SANITIZE AND NOT VOLTARIUM_SANITIZE MATCHES "thread")
    # The address and undefined-behaviour builds check our code. The framework's sources, the largest compiles of
    # such a build, go without those checks: its allocations still pass through the sanitizer's allocator, so a
    # leak is seen whoever makes it. ThreadSanitizer must see every access, so its build instruments them too.
    target_compile_options(voltarium_juce_objects PRIVATE -fno-sanitize=all)
endif()

add_library(voltarium_juce_static STATIC $<TARGET_OBJECTS:voltarium_juce_objects>)
add_library(voltarium_juce_shared SHARED $<TARGET_OBJECTS:voltarium_juce_objects>)
foreach(library voltarium_juce_static voltarium_juce_shared)
    target_link_libraries(${library} PUBLIC
        PkgConfig::VOLTARIUM_ALSA
        PkgConfig::VOLTARIUM_FREETYPE
        PkgConfig::VOLTARIUM_X11
        PkgConfig::VOLTARIUM_XKBCOMMON
        PkgConfig::VOLTARIUM_PNG
        PkgConfig::VOLTARIUM_JPEG
        ZLIB::ZLIB
        Threads::Threads
        voltarium_dl)
endforeach()
set_target_properties(voltarium_juce_static voltarium_juce_shared PROPERTIES OUTPUT_NAME voltarium_juce)
target_link_options(voltarium_juce_shared PRIVATE "-Wl,--no-undefined")

add_library(voltarium_juce INTERFACE)
# Users see the same definitions and module include paths as the library was compiled with.
target_compile_definitions(voltarium_juce INTERFACE $<TARGET_PROPERTY:voltarium_juce_objects,COMPILE_DEFINITIONS>)
target_include_directories(voltarium_juce INTERFACE
    $<TARGET_PROPERTY:voltarium_juce_objects,INCLUDE_DIRECTORIES>)
target_link_libraries(voltarium_juce INTERFACE
    $<IF:$<BOOL:$<TARGET_PROPERTY:VOLTARIUM_SHARED_JUCE>>,voltarium_juce_shared,voltarium_juce_static>)

# ---------------------------------------------------------------------------------------------------------------
include(VoltariumLua)
include(VoltariumDependencyArchives)
