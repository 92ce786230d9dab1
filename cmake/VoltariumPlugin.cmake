# Plug-in libraries.

# voltarium_add_vst2_plugin(<target> SOURCES files... [LIBS libs...])
# A VST2 plug-in library: the given sources, which define createEffectInstance, plus our entry point. It exports
# VSTPluginMain and main only, resolves every symbol at link time, and carries its own hidden copy of whatever
# it links (JUCE included), so it never clashes with a host that has one too.
function(voltarium_add_vst2_plugin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE voltarium_vst2_entry voltarium_vst2 ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES PREFIX "")
    voltarium_warnings(${name})
    voltarium_export_only(${name} "${PROJECT_SOURCE_DIR}/src/platform/vst2/entry/vst2_plugin_exports.map")
endfunction()
