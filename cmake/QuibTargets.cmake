# Helpers that keep each folder's CMakeLists.txt down to its dependencies.

set(QUIB_WARNINGS -Wall -Wextra -Wshadow)
if(QUIB_WERROR)
  list(APPEND QUIB_WARNINGS -Werror)
endif()

# What an #include line looks like when it brings in X11's headers, directly
# or through a header of ours (EGL's include X11's too). Their macros (None,
# Always, Bool...) would break the next file of a batch, or this one's own
# names that follow.
set(QUIB_X11_INCLUDE "#include <(X11|EGL)/")
file(GLOB_RECURSE quib_headers ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/tests/*.h)
set(more TRUE)
while(more)
  set(more FALSE)
  foreach(header ${quib_headers})
    file(STRINGS ${header} hit REGEX "${QUIB_X11_INCLUDE}" LIMIT_COUNT 1)
    if(hit)
      list(REMOVE_ITEM quib_headers ${header})
      get_filename_component(name ${header} NAME)
      string(REPLACE "." "\\." name ${name})
      string(APPEND QUIB_X11_INCLUDE "|#include \"([^\"]*/)?${name}\"")
      set(more TRUE)
    endif()
  endforeach()
endwhile()

# quib_build_in_batches(<target>)
# Compiles a few of the target's files in one compiler run, so that the
# headers they share (GoogleTest's, SDL's, the standard library's) are read
# once per batch rather than once per file: most of what a file costs. Files
# that bring in X11's headers are compiled alone.
function(quib_build_in_batches target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    file(STRINGS ${source} x11_include REGEX "${QUIB_X11_INCLUDE}" LIMIT_COUNT 1)
    if(x11_include)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# quib_library(<name> [SOURCES <files>...] [EXCLUDE <files>...] [DEPS <targets>...])
# One static library per source folder, built from every .cpp in it. A folder
# whose pure part must link nothing of the rest names that part's SOURCES in
# one library and EXCLUDEs them from the other.
function(quib_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXCLUDE;DEPS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
  endif()
  add_library(${name} STATIC ${sources})
  quib_build_in_batches(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${QUIB_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quib_test_folder(<name> LIBS <targets>... [DISPLAY] [OWN_PROCESS <suites>...])
# One GoogleTest executable per test folder, from every .cpp in it. DISPLAY marks tests that use the X display (windows,
# pointer, OpenGL): they take the display one at a time so that pointer and
# focus tests do not disturb each other, and run one process per suite
# (cmake/QuibSuiteTests.cmake); OWN_PROCESS names the suites whose cases each
# need a process of their own. Other folders run a process per case.
function(quib_test_folder name)
  cmake_parse_arguments(ARG "DISPLAY" "" "LIBS;OWN_PROCESS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  quib_build_in_batches(${name})
  target_compile_options(${name} PRIVATE ${QUIB_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QUIB_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set(props TIMEOUT 600)
  if(NOT ARG_DISPLAY)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
    return()
  endif()
  list(APPEND props RESOURCE_LOCK x11display)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "\
set(QUIB_TEST_TARGET [[${name}]])
set(QUIB_TEST_EXECUTABLE [[$<TARGET_FILE:${name}>]])
set(QUIB_TEST_WORKING_DIRECTORY [[${CMAKE_CURRENT_BINARY_DIR}]])
set(QUIB_TEST_PROPERTIES [[${props}]])
set(QUIB_OWN_PROCESS [[${ARG_OWN_PROCESS}]])
include([[${PROJECT_SOURCE_DIR}/cmake/QuibSuiteTests.cmake]])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
