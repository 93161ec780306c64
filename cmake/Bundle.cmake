# Shared build helpers for every deliverable.

# The marker for symbols a shared library exports.
add_compile_definitions(BUNDLE_EXPORT=__attribute__\(\(visibility\(\"default\"\)\)\))

# bundle_test(<name> SOURCES ... [LIBS ...] [ENV VAR=VALUE ...] [FIXTURES ...])
# One GoogleTest executable; every test case becomes a CTest test. Tests run
# in their own scratch folder under the build tree.
function(bundle_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Built in: the test's source folder (its vectors/ files) and the
  # installed published vectors, so the program also runs by hand from
  # any folder.
  target_compile_definitions(${name} PRIVATE
    BUNDLE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    BUNDLE_CRYPTOGRAPHY_VECTORS="${CRYPTOGRAPHY_VECTORS_DIR}")
  set(work ${CMAKE_BINARY_DIR}/testwork/${name})
  file(MAKE_DIRECTORY ${work})
  # Tests run through `env` with their variables: a list-valued ENVIRONMENT
  # property does not survive test discovery intact. Their machine lives in
  # the build tree, never in the user's own.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;BUNDLE_BIN_DIR=${CMAKE_BINARY_DIR}/bin;BUNDLE_SOURCE_DIR=${CMAKE_SOURCE_DIR};BUNDLE_TEST_WORK=${work};BUNDLE_WINROOT=${work}/machine;TZ=UTC;${T_ENV}")
  set(props)
  if(T_FIXTURES)
    set(props PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${work}
    DISCOVERY_TIMEOUT 60
    ${props})
endfunction()

# bundle_fuzzer(<name> SOURCES ... [LIBS ...]) - built only in the fuzz preset.
function(bundle_fuzzer name)
  if(NOT BUNDLE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# bundle_benchmark(<name> SOURCES ... [LIBS ...]) - never part of CTest.
function(bundle_benchmark name)
  if(NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# bundle_exports(<shared library> <list file>)
# A deliverable shows only its entry points: the link hides what the
# standard library's headers would otherwise export from it, and the test
# Exports.<library> checks that its dynamic symbols (nm -D --defined-only)
# are exactly the names of the list file (one a line, "#" starts a comment).
function(bundle_exports target list)
  get_filename_component(list_path ${list} ABSOLUTE)
  set(map ${CMAKE_SOURCE_DIR}/cmake/HideStd.map)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  add_test(NAME Exports.${target}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/check_exports.py $<TARGET_FILE:${target}> ${list_path})
endfunction()
