# Lua 5.1, compiled into every binary that runs scripts, and the static LuaSocket cores.
#
# A plug-in library must keep its own Lua whatever the host process holds: a host scripted in another Lua that
# exports lua_* from its executable would otherwise receive the plug-in's calls. So Lua is not linked as Debian's
# shared library but compiled here from Debian's source package (Debian's patches applied), as position-independent
# objects with hidden symbols, in Debian's C++ flavour (Lua errors unwind as exceptions). Every binary, plug-in,
# standalone and test alike, links this one build. LuaSocket's cores come from Debian's static libraries, which are
# position-independent; their Lua calls bind to the hidden Lua of the library they are linked into (see
# VoltariumDependencyArchives.cmake).
#
# The source is fetched at configure time into the build folder with apt-get source, which checks it against the
# signed release files. It needs deb-src entries and dpkg-dev (scripts/test sets both up).
#
# The build compiles a copy of that source with the patches of cmake/patches/lua applied (each says why), made again
# when a patch or the fetched source changes; a patch that does not apply stops the configure step.

set(VOLTARIUM_LUA_SOURCE_PACKAGE "lua5.1")
set(_voltarium_debian_sources "${CMAKE_BINARY_DIR}/debian-source")
set(VOLTARIUM_LUA_SOURCE_DIR "${_voltarium_debian_sources}/${VOLTARIUM_LUA_SOURCE_PACKAGE}")

if(NOT EXISTS "${VOLTARIUM_LUA_SOURCE_DIR}/src/lapi.c")
    # Unpacked in a scratch folder and moved into place whole, so an interrupted fetch is fetched again.
    set(scratch "${_voltarium_debian_sources}/fetching")
    file(REMOVE_RECURSE "${scratch}")
    file(MAKE_DIRECTORY "${scratch}")
    message(STATUS "Fetching Debian's ${VOLTARIUM_LUA_SOURCE_PACKAGE} source package")
    execute_process(
        COMMAND apt-get source --quiet ${VOLTARIUM_LUA_SOURCE_PACKAGE}
        WORKING_DIRECTORY "${scratch}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    # The unpacked tree is the one folder beside the downloaded files.
    file(GLOB entries LIST_DIRECTORIES true "${scratch}/${VOLTARIUM_LUA_SOURCE_PACKAGE}-*")
    set(unpacked "")
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${entry}")
            list(APPEND unpacked "${entry}")
        endif()
    endforeach()
    if(NOT result EQUAL 0 OR NOT unpacked)
        message(FATAL_ERROR "apt-get source ${VOLTARIUM_LUA_SOURCE_PACKAGE} failed (it needs deb-src entries in the "
                            "apt sources, an apt-get update after adding them, and dpkg-dev; scripts/test sets them "
                            "up):\n${output}")
    endif()
    list(GET unpacked 0 unpacked)
    file(RENAME "${unpacked}" "${VOLTARIUM_LUA_SOURCE_DIR}")
    file(REMOVE_RECURSE "${scratch}")
endif()

# The patched copy: the fetched src and etc folders, every patch applied in name order, made in a scratch folder and
# moved into place whole. Its files get new times, so that the objects built from an earlier copy are built again.
include(VoltariumPatching)
file(GLOB _voltarium_lua_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/patches/lua/*.patch")
list(SORT _voltarium_lua_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_voltarium_lua_patches})
set(_voltarium_lua_copy_root "${CMAKE_BINARY_DIR}/lua-source")
set(_voltarium_lua_copy "${_voltarium_lua_copy_root}/${VOLTARIUM_LUA_SOURCE_PACKAGE}")
file(TIMESTAMP "${VOLTARIUM_LUA_SOURCE_DIR}/src/lapi.c" _voltarium_lua_time "%Y-%m-%dT%H:%M:%S" UTC)
set(_voltarium_lua_recipe "${VOLTARIUM_LUA_SOURCE_DIR} ${_voltarium_lua_time}\n")
voltarium_patch_recipe(_voltarium_lua_patch_recipe ${_voltarium_lua_patches})
string(APPEND _voltarium_lua_recipe "${_voltarium_lua_patch_recipe}")
set(_voltarium_lua_recipe_file "${_voltarium_lua_copy_root}/recipe.txt")
voltarium_copy_outdated(_voltarium_lua_outdated "${_voltarium_lua_recipe_file}" "${_voltarium_lua_recipe}"
                        "${_voltarium_lua_copy}/src/lapi.c")
if(_voltarium_lua_outdated)
    message(STATUS "Copying and patching Lua's source into ${_voltarium_lua_copy}")
    set(scratch "${_voltarium_lua_copy_root}/making")
    file(REMOVE_RECURSE "${scratch}" "${_voltarium_lua_recipe_file}")
    file(MAKE_DIRECTORY "${scratch}")
    file(COPY "${VOLTARIUM_LUA_SOURCE_DIR}/src" "${VOLTARIUM_LUA_SOURCE_DIR}/etc" DESTINATION "${scratch}")
    voltarium_apply_patches("${scratch}" "${VOLTARIUM_LUA_SOURCE_DIR}" ${_voltarium_lua_patches})
    file(GLOB_RECURSE copied "${scratch}/*")
    file(TOUCH ${copied})
    file(REMOVE_RECURSE "${_voltarium_lua_copy}")
    file(RENAME "${scratch}" "${_voltarium_lua_copy}")
    file(WRITE "${_voltarium_lua_recipe_file}" "${_voltarium_lua_recipe}")
endif()

# The public headers as Debian installs them (the patches change only Lua's inside, and lualib.h only where Lua's own
# library sources include it), in a folder of their own so that Lua's internal headers stay out of everyone's search
# path. Debian's luaconf.h includes a header that its build writes.
set(_voltarium_lua_include "${_voltarium_debian_sources}/include/lua5.1")
foreach(header src/lua.h src/luaconf.h src/lualib.h src/lauxlib.h etc/lua.hpp)
    get_filename_component(name "${header}" NAME)
    configure_file("${_voltarium_lua_copy}/${header}" "${_voltarium_lua_include}/${name}" COPYONLY)
endforeach()
file(CONFIGURE OUTPUT "${_voltarium_lua_include}/lua5.1-deb-multiarch.h" CONTENT
"#ifndef _LUA_DEB_MULTIARCH_
#define _LUA_DEB_MULTIARCH_
#define DEB_HOST_MULTIARCH \"${CMAKE_LIBRARY_ARCHITECTURE}\"
#endif
")

# The core and the standard libraries, as Debian's makefile lists them for liblua5.1-c++ (no interpreter, no
# compiler), compiled as C++ with Debian's defines.
set(_voltarium_lua_files
    lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring ltable ltm lundump lvm
    lzio lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit)
list(TRANSFORM _voltarium_lua_files PREPEND "${_voltarium_lua_copy}/src/")
list(TRANSFORM _voltarium_lua_files APPEND ".c")
set_source_files_properties(${_voltarium_lua_files} PROPERTIES LANGUAGE CXX)

add_library(voltarium_lua STATIC ${_voltarium_lua_files})
target_include_directories(voltarium_lua SYSTEM PUBLIC "${_voltarium_lua_include}")
target_compile_definitions(voltarium_lua PRIVATE LUA_USE_LINUX)
# g++'s own dialect, as Debian compiles it; third-party code is not held to our warning flags.
set_target_properties(voltarium_lua PROPERTIES
    CXX_STANDARD 17 CXX_EXTENSIONS ON
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(voltarium_lua PRIVATE -w)
target_link_libraries(voltarium_lua PUBLIC voltarium_dl)


# LuaSocket's static cores (voltarium_luasocket) come with Crypto++ from VoltariumDependencyArchives.cmake.
