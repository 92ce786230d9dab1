# Areas of the tree in build order; src/, tests/ and bench/ each add the ones they hold.
set(VOLTARIUM_AREAS
    platform/os
    platform/dependency_calls
    platform/luaintf
    platform/vst2
    platform/vst3
    platform/aax
    duredod4
    engine_interface
    core
    modules
    resources
    lua_host
    gui
    lua_widgets
    parameters
    product_common
    engine
    standalone
    shells/common
    shells/vst3
    shells/lv2
    shells/aax
    shells/vst_proxy
    shells/own_lua
    shells/host_safety
    hosts/torture
    juce
    realtime)

function(voltarium_add_areas)
    foreach(area IN LISTS VOLTARIUM_AREAS)
        if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt")
            add_subdirectory(${area})
        endif()
    endforeach()
endfunction()
