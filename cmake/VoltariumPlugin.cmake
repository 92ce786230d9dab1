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

# voltarium_engine_in_bundle(<shell target> <synth|effect> <product name> <folder> <install folder> <out var>)
# The engine library of the synth or the effect beside a plug-in shell in its bundle, under the name the shell loads
# it by ("<product name> Shared.bin"): copied again whenever the engine is relinked, whether the shell is or not;
# installed beside the shell, and stripped by install --strip as the shell is. <out var> is the copy's path, for steps
# of the bundle that read the engine.
function(voltarium_engine_in_bundle target kind name folder install_dir out)
    set(engine voltarium_kx4_vst_${kind})
    set(copy "${folder}/${name} Shared.bin")
    add_custom_command(OUTPUT "${copy}"
        COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${engine}>" "${copy}"
        DEPENDS ${engine}
        VERBATIM)
    add_custom_target(${target}_engine ALL DEPENDS "${copy}")
    add_dependencies(${target} ${target}_engine)
    install(PROGRAMS "$<TARGET_FILE:${engine}>" DESTINATION "${install_dir}" RENAME "${name} Shared.bin")
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${install_dir}/${name} Shared.bin\")
    endif()")
    set(${out} "${copy}" PARENT_SCOPE)
endfunction()
