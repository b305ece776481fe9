# What only the tests need: GoogleTest, and the function that makes a test program of a folder.
# Included only with BUILD_TESTING, so that the programs build without it.

find_package(GTest REQUIRED)
include(GoogleTest)

# Adds a GoogleTest executable for one subsystem's test folder: every .cpp in it and the SOURCES
# given. With GUI, the test program starts an X server of its own (Xvfb) and the toolkit's GUI;
# with ACCESSIBILITY as well, an accessibility bus of its own before the toolkit, which its tests
# read as a screen reader does (tests/fixtures/accessibilityBus.h).
# PREFIX goes in front of its test names, where another program runs tests of the same names.
# SCREEN (in Xvfb's terms, e.g. 1366x768x24) is the screen its X server has unless QV_TEST_SCREEN
# names another. With MOUNT_NAMESPACE, the test program enters a mount namespace of its own first,
# where its tests mount as they like.
# TIMEOUT is each test's limit in seconds, 300 unless given.
function(qv_add_test_suite name)
  cmake_parse_arguments(ARG "GUI;ACCESSIBILITY;MOUNT_NAMESPACE" "PREFIX;SCREEN;TIMEOUT" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(main qv_test_main)
  if(ARG_ACCESSIBILITY)
    set(main qv_gui_accessibility_test_main)
  elseif(ARG_GUI)
    set(main qv_gui_test_main)
  elseif(ARG_MOUNT_NAMESPACE)
    set(main qv_mount_namespace_test_main)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_SCREEN)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/fixtures/askedScreen.cpp)
  endif()
  add_executable(${name} ${sources} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_BIN_DIR="${QV_BIN_DIR}")
  if(ARG_SCREEN)
    target_compile_definitions(${name} PRIVATE QV_ASKED_SCREEN="${ARG_SCREEN}")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${ARG_PREFIX}" DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
