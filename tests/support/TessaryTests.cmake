# tessary_add_gtest(<name> SOURCES ... [LIBRARIES ...] [DESKTOP] [OFFSCREEN] [LABELS ...] [TIMEOUT s])
#
# One GoogleTest executable, registered with CTest as one test.
#   OFFSCREEN  runs with QT_QPA_PLATFORM=offscreen (widget tests without a display).
#   DESKTOP    runs inside tests/support/with-desktop.sh: its own Xvfb, openbox, trayer and a
#              private D-Bus session bus, torn down afterwards.
function(tessary_add_gtest name)
  cmake_parse_arguments(ARG "DESKTOP;OFFSCREEN" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBRARIES})
  tessary_target_defaults(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_DESKTOP)
    add_test(NAME ${name} COMMAND ${TESSARY_TEST_SUPPORT_DIR}/with-desktop.sh $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(env "TESSARY_BIN_DIR=${CMAKE_BINARY_DIR}/bin" "TESSARY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_OFFSCREEN)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

set(TESSARY_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})
