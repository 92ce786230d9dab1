# Test and benchmark targets.
include(GoogleTest)

# Every test runs with a home, XDG folders and a data root of its own (tests/support/hermetic), so that neither the
# user's folders nor an installed copy of the product can change what it sees. Tests added with add_test put it
# ahead of their command.
set(VOLTARIUM_TEST_LAUNCHER "${PROJECT_SOURCE_DIR}/tests/support/hermetic")

# Sources named by SOURCES plus the .cpp files of SOURCES_GLOB. A binary without any is a configure error: a test
# folder that compiled nothing would otherwise pass as green.
macro(_voltarium_collect_sources out)
    set(${out} ${ARG_SOURCES})
    if(ARG_SOURCES_GLOB)
        file(GLOB _globbed CONFIGURE_DEPENDS "${ARG_SOURCES_GLOB}/*.cpp")
        list(APPEND ${out} ${_globbed})
    endif()
    if(NOT ${out})
        message(FATAL_ERROR "${name} has no sources: ${CMAKE_CURRENT_SOURCE_DIR} names none and holds no .cpp file")
    endif()
endmacro()

# voltarium_add_test(<binary> [SOURCES files...] [SOURCES_GLOB dir] [LIBS libs...] [NO_MAIN] [OWN_DISPLAY]
#                    [SEPARATE_UNITS] [TEST_PROPERTIES name value...] [LOCKED_TESTS filter LOCK resource])
# One GoogleTest binary; every test in it is registered with CTest, with the given test properties added. The tests
# that the GoogleTest filter LOCKED_TESTS selects also hold the resource LOCK names, so they run one at a time; the
# others run beside anything.
# OWN_DISPLAY runs each of its tests on an X server of its own (tests/support/own_display), for tests that need the
# keyboard focus to stay with them. SEPARATE_UNITS keeps each source its own unit in a unity build, for binaries whose
# sources share file-local names or replace the allocator.
function(voltarium_add_test name)
    cmake_parse_arguments(ARG "NO_MAIN;OWN_DISPLAY;SEPARATE_UNITS" "SOURCES_GLOB;LOCKED_TESTS;LOCK"
                          "SOURCES;LIBS;TEST_PROPERTIES" ${ARGN})
    _voltarium_collect_sources(sources)
    # A crash prints its stacks (tests/support/crash_report.cpp); the sanitizers print their own.
    if(NOT VOLTARIUM_SANITIZE AND NOT VOLTARIUM_FUZZ)
        list(APPEND sources "${PROJECT_SOURCE_DIR}/tests/support/crash_report.cpp")
    endif()
    add_executable(${name} ${sources})
    if(ARG_SEPARATE_UNITS)
        set_property(TARGET ${name} PROPERTY UNITY_BUILD OFF)
    elseif(VOLTARIUM_UNITY_BUILD)
        # Fixtures live in each source's anonymous namespace; batched into one unit, GCC takes the source for a
        # header and warns that the generated test classes derive from them.
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    # Sources borrowed from other folders stay units of their own: the helpers of tests/support include X11's
    # headers, whose macros (None, Bool, Status) break the sources batched after them, and the allocation guard
    # replaces the allocator that the standard headers declare.
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "^${CMAKE_CURRENT_SOURCE_DIR}/" OR source MATCHES "/allocation_guard\\.cpp$")
            set_source_files_properties("${source}" TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
    # The allocator replacement and the crash report start from their own first lines, without the precompiled
    # header (cmake/VoltariumPrecompiledHeaders.cmake) and what its headers set up.
    foreach(source IN LISTS sources)
        if(source MATCHES "/(allocation_guard|crash_report)\\.cpp$")
            set_source_files_properties("${source}" TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    voltarium_test_options(${name})
    set_property(GLOBAL APPEND PROPERTY VOLTARIUM_TEST_TARGETS ${name})
    if(ARG_NO_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest ${ARG_LIBS})
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_LIBS})
    endif()
    # CTest and the test discovery run the binary through these launchers: folders of its own for every test, and
    # for OWN_DISPLAY an X server of its own too.
    set(launcher ${VOLTARIUM_TEST_LAUNCHER})
    if(ARG_OWN_DISPLAY)
        list(APPEND launcher "${PROJECT_SOURCE_DIR}/tests/support/own_display")
    endif()
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR "${launcher}")
    if(ARG_LOCKED_TESTS)
        # Each test learns whether it holds the lock (VOLTARIUM_TEST_LOCK names it, or is empty), so that what needs
        # the lock can refuse to run in a test the filter leaves out.
        gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_LOCKED_TESTS}"
                             PROPERTIES TIMEOUT 300 RESOURCE_LOCK ${ARG_LOCK}
                                        ENVIRONMENT "VOLTARIUM_TEST_LOCK=${ARG_LOCK}" ${ARG_TEST_PROPERTIES})
        gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_LOCKED_TESTS}"
                             PROPERTIES TIMEOUT 300 ENVIRONMENT "VOLTARIUM_TEST_LOCK=" ${ARG_TEST_PROPERTIES})
    else()
        gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                             ${ARG_TEST_PROPERTIES})
    endif()
endfunction()

# The compile options of a test binary, also taken by the targets that make its precompiled header.
function(voltarium_test_options name)
    voltarium_warnings(${name})
    # In the default build type (RelWithDebInfo) what the test binary compiles itself goes at -O1, in half the
    # time -O2 takes: its test code, and the product sources a few test targets list instead of linking. The
    # libraries it links keep the build's optimisation; other build types keep their own level throughout.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
    # Test binaries share one JUCE library instead of each linking a copy (see voltarium_juce).
    set_property(TARGET ${name} PROPERTY VOLTARIUM_SHARED_JUCE ON)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
endfunction()

# voltarium_add_bench(<binary> [SOURCES files...] [SOURCES_GLOB dir] [LIBS libs...])
function(voltarium_add_bench name)
    cmake_parse_arguments(ARG "" "SOURCES_GLOB" "SOURCES;LIBS" ${ARGN})
    _voltarium_collect_sources(sources)
    add_executable(${name} ${sources})
    voltarium_warnings(${name})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/bench")
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main ${ARG_LIBS})
endfunction()

# Adds every immediate sub-folder of the current source folder that has a CMakeLists.txt, in name order,
# so that each concern can own its folder and its test binary without editing a shared file.
function(voltarium_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
            add_subdirectory("${child}")
        endif()
    endforeach()
endfunction()

