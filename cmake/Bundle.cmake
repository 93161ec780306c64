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
  # The ENV settings are built in as well ("VAR=VALUE|..."), for
  # testing_support::TestSetting: a fixture folder is found without CTest.
  if(T_ENV)
    list(JOIN T_ENV "|" env_defaults)
    target_compile_definitions(${name} PRIVATE BUNDLE_TEST_ENV_DEFAULTS="${env_defaults}")
  endif()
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
# A shared library shows only its entry points, and its list file names them,
# one a line ("#" starts a comment):
#   NAME          a symbol as the dynamic table holds it: a C name, or a C++
#                 name kept mangled because callers look it up that way;
#   cpp: NAME     one C++ symbol by its demangled name, spaces and all
#                 ("cpp: typeinfo for dialog::Handler");
#   cpp: PATTERN  the C++ symbols whose demangled names match a glob with * or
#                 ?, made of letters, digits, "_" and "::" only, since ld takes
#                 nothing else unquoted and never globs a quoted name
#                 ("cpp: winpath::*", "cpp: winpath::ToHost*" for every
#                 overload and constructor form of one name).
# The link uses an allow-list version script made from the list (global: the
# lines, local: everything else), so whatever else the compiler emits with
# default visibility, above all the standard library's template instances,
# virtual tables and type information, stays inside. The test
# Exports.<library> checks the dynamic symbols (nm -D --defined-only) against
# the same list: every symbol listed or matched, every line used, and none of
# the standard library's even if a pattern would take it.
function(bundle_exports target list)
  get_filename_component(list_path ${list} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_path})
  file(STRINGS ${list_path} lines)
  set(c_names)
  set(cpp_names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^cpp:[ \t]*(.+)$")
      set(name "${CMAKE_MATCH_1}")
      if(name MATCHES "[*?]")
        if(NOT name MATCHES "^[A-Za-z0-9_:*?]+$")
          message(FATAL_ERROR "${list_path}: ld cannot read the pattern \"${name}\" unquoted, and quoted it is no pattern")
        endif()
        string(APPEND cpp_names "      ${name};\n")
      else()
        string(APPEND cpp_names "      \"${name}\";\n")
      endif()
    else()
      string(APPEND c_names "    ${line};\n")
    endif()
  endforeach()
  if(cpp_names)
    set(cpp_names "    extern \"C++\" {\n${cpp_names}    };\n")
  endif()
  # Written only when it changes, so that a new configure relinks nothing.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.version)
  file(CONFIGURE OUTPUT ${script} @ONLY
    CONTENT "/* Made from ${list_path} by bundle_exports(). */\n{\n  global:\n${c_names}${cpp_names}  local:\n    *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  add_test(NAME Exports.${target}
    COMMAND ${ORACLE_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/check_exports.py $<TARGET_FILE:${target}> ${list_path})
endfunction()

# bundle_targets(<variable> <folder>)
# The targets defined in <folder> and below it.
function(bundle_targets variable folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    bundle_targets(below ${sub})
    list(APPEND targets ${below})
  endforeach()
  set(${variable} ${targets} PARENT_SCOPE)
endfunction()

# bundle_after_check(<folder> <check target>)
# Every library and program defined in <folder> and below it builds only
# after <check target> has passed.
function(bundle_after_check folder check)
  bundle_targets(targets ${folder})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      add_dependencies(${target} ${check})
    endif()
  endforeach()
endfunction()

# bundle_include_layout(<file> <layers folder> <layers>)
# Writes what scripts/check_layers.py needs from the build, one fact a line:
# "layer RANK FOLDER" for each of <layers> (rank, folder below <layers
# folder>, library, as its CMakeLists.txt declares them) and <layers folder>
# itself one rank above them, and "include FOLDER" for every include folder
# of every library and program, so that the check looks an <...> include up
# as the compiler does.
function(bundle_include_layout file layers_folder)
  set(layers ${ARGN})
  set(layout "# Written by bundle_include_layout() for scripts/check_layers.py.\n")
  set(top 0)
  while(layers)
    list(POP_FRONT layers rank folder library)
    string(APPEND layout "layer ${rank} ${layers_folder}/${folder}\n")
    if(rank GREATER top)
      set(top ${rank})
    endif()
  endwhile()
  math(EXPR top "${top} + 1")
  string(APPEND layout "layer ${top} ${layers_folder}\n")
  bundle_targets(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(folders "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
    elseif(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      set(folders "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    else()
      continue()
    endif()
    string(APPEND layout "$<$<BOOL:${folders}>:include $<JOIN:${folders},\ninclude >\n>")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${layout}")
endfunction()
