# Configures the fixture tree afresh and compares the crossings the layering check reports with those its sources
# hold: each upward include, quoted or in angle brackets, and nothing else.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -G "${GENERATOR}" "-DVOLTARIUM_CMAKE_DIR=${VOLTARIUM_CMAKE_DIR}"
                        -S "${FIXTURE_DIR}" -B "${WORK_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "The configure step passed a tree that includes upwards:\n${output}")
endif()

string(REGEX MATCHALL "src/core/[a-z_]+\\.h \\(src/core\\) includes [^\n]+" reported "${output}")
set(expected
    "src/core/includes.h (src/core) includes engine/quoted.h (src/engine)"
    "src/core/includes.h (src/core) includes engine/angled.h (src/engine)"
    "src/core/includes.h (src/core) includes gui/spaced.h (src/gui)")
if(NOT reported STREQUAL expected)
    list(JOIN reported "\n  " reported_text)
    list(JOIN expected "\n  " expected_text)
    message(FATAL_ERROR "Reported:\n  ${reported_text}\nExpected:\n  ${expected_text}\nOutput:\n${output}")
endif()
