# tessary_add_gtest(<name> SOURCES ... [LIBRARIES ...] [DESKTOP] [OFFSCREEN] [LABELS ...] [TIMEOUT s]
#                   [RESOURCE_LOCK ...])
#
# One GoogleTest executable; each of its test cases is a CTest test of its own, named
# "<name>.<Suite>.<Case>", listed from the executable when ctest runs. The cases of one executable
# run one at a time, as they did in one process, while executables run in parallel.
#   OFFSCREEN  runs with QT_QPA_PLATFORM=offscreen (widget tests without a display).
#   DESKTOP    runs each case inside tests/support/with-desktop.sh: its own Xvfb, openbox,
#              trayer and a private D-Bus session bus, torn down afterwards.
include(GoogleTest)

function(tessary_add_gtest name)
  cmake_parse_arguments(ARG "DESKTOP;OFFSCREEN" "TIMEOUT" "SOURCES;LIBRARIES;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBRARIES})
  tessary_target_defaults(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The listing of the cases runs the same way as the cases: a widget test's main needs a
  # display (or the offscreen platform) to start.
  if(ARG_DESKTOP)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${TESSARY_TEST_SUPPORT_DIR}/with-desktop.sh)
  elseif(ARG_OFFSCREEN)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;QT_QPA_PLATFORM=offscreen")
  endif()
  set(env "TESSARY_BIN_DIR=${CMAKE_BINARY_DIR}/bin" "TESSARY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_OFFSCREEN)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  string(REPLACE ";" "\\;" env "${env}")
  set(timeout 300)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  set(locks ${name} ${ARG_RESOURCE_LOCK})
  string(REPLACE ";" "\\;" locks "${locks}")
  set(properties ENVIRONMENT "${env}" TIMEOUT ${timeout} RESOURCE_LOCK "${locks}")
  if(ARG_LABELS)
    string(REPLACE ";" "\\;" labels "${ARG_LABELS}")
    list(APPEND properties LABELS "${labels}")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
endfunction()

set(TESSARY_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})
