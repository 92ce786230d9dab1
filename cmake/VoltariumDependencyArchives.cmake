# Debian's static archives of LuaSocket's cores and of Crypto++, linked into every binary that uses them, with the few
# C library calls that would change settings of the whole process bound to stand-ins of ours
# (src/platform/dependency_calls/dependency_calls.h says which and why). A plug-in shares its host's process, and
# both libraries run as it loads or opens: Crypto++'s processor probe is a static initialiser, LuaSocket's core
# ignores SIGPIPE when a script opens it.
#
# The archives' code stays Debian's: a copy of each is made in the build folder with only those undefined names
# renamed (objcopy --redefine-sym), made again when Debian's archive changes. Crypto++ is linked from its archive,
# not its shared library, whose static initialiser would run as the plug-in loads, out of our reach; its objects are
# position-independent, and the libraries' version scripts keep its names inside each binary.

find_library(VOLTARIUM_LUASOCKET_CORE NAMES liblua5.1-socket.a REQUIRED)
find_library(VOLTARIUM_LUAMIME_CORE NAMES liblua5.1-mime.a REQUIRED)
find_library(VOLTARIUM_CRYPTOPP_ARCHIVE NAMES libcrypto++.a REQUIRED)

# voltarium_rebound_archive(<target> <archive> <name=stand-in>...): an imported static library <target>, the copy of
# <archive> whose objects call each stand-in in place of the name.
function(voltarium_rebound_archive target archive)
    get_filename_component(name "${archive}" NAME)
    set(copy "${CMAKE_BINARY_DIR}/dependency-archives/${name}")
    set(renames "")
    foreach(pair IN LISTS ARGN)
        list(APPEND renames --redefine-sym "${pair}")
    endforeach()
    add_custom_command(
        OUTPUT "${copy}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/dependency-archives"
        COMMAND "${CMAKE_OBJCOPY}" ${renames} "${archive}" "${copy}.making"
        COMMAND "${CMAKE_COMMAND}" -E rename "${copy}.making" "${copy}"
        DEPENDS "${archive}"
        COMMENT "Copying ${name} with its calls of ${ARGN}"
        VERBATIM)
    add_custom_target(${target}_copy DEPENDS "${copy}")
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${copy}")
    add_dependencies(${target} ${target}_copy)
endfunction()

# Of LuaSocket, only the socket core's usocket.o calls them (its write() serves the serial module alone, which is not
# built in); the MIME core calls none. Of Crypto++, only cpu.o.
voltarium_rebound_archive(voltarium_luasocket_core_archive "${VOLTARIUM_LUASOCKET_CORE}"
    "signal=voltarium_signal_unchanged" "send=voltarium_send_without_sigpipe"
    "sendto=voltarium_sendto_without_sigpipe")
voltarium_rebound_archive(voltarium_cryptopp_archive "${VOLTARIUM_CRYPTOPP_ARCHIVE}"
    "signal=voltarium_signal_unchanged")

# LuaSocket's cores; their Lua calls bind to the hidden Lua of the binary they are linked into.
add_library(voltarium_luasocket INTERFACE)
target_link_libraries(voltarium_luasocket INTERFACE
    voltarium_luasocket_core_archive "${VOLTARIUM_LUAMIME_CORE}" voltarium_dependency_calls voltarium_lua)

add_library(voltarium_cryptopp INTERFACE)
target_include_directories(voltarium_cryptopp SYSTEM INTERFACE ${VOLTARIUM_CRYPTOPP_INCLUDE_DIRS})
target_compile_options(voltarium_cryptopp INTERFACE ${VOLTARIUM_CRYPTOPP_CFLAGS_OTHER})
target_link_libraries(voltarium_cryptopp INTERFACE voltarium_cryptopp_archive voltarium_dependency_calls Threads::Threads)
if(VOLTARIUM_SANITIZE MATCHES "thread")
    # Crypto++'s singletons publish through a fence, which ThreadSanitizer does not model; GCC says so wherever
    # their headers are used.
    target_compile_options(voltarium_cryptopp INTERFACE -Wno-tsan)
endif()
