# The project's dependencies as imported or interface targets, so that each library names only
# what it uses: the service links the toolkit's base and XML libraries, never its GUI.

find_package(wxWidgets 3.2 REQUIRED COMPONENTS base xml)
add_library(qv_wx_base INTERFACE)
target_include_directories(qv_wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(qv_wx_base INTERFACE ${wxWidgets_DEFINITIONS})
separate_arguments(QV_WX_CXX_FLAGS UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
target_compile_options(qv_wx_base INTERFACE ${QV_WX_CXX_FLAGS})
target_link_libraries(qv_wx_base INTERFACE ${wxWidgets_LIBRARIES})

# The graphical programs and their tests add the toolkit's GUI libraries (GTK).
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core adv base xml)
add_library(qv_wx_gui INTERFACE)
target_link_libraries(qv_wx_gui INTERFACE qv_wx_base ${wxWidgets_LIBRARIES})

find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

# mimetic ships neither a pkg-config file nor a CMake package.
find_path(MIMETIC_INCLUDE_DIR mimetic/mimetic.h REQUIRED)
find_library(MIMETIC_LIBRARY mimetic REQUIRED)
add_library(qv_mimetic UNKNOWN IMPORTED)
set_target_properties(qv_mimetic PROPERTIES
  IMPORTED_LOCATION ${MIMETIC_LIBRARY}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${MIMETIC_INCLUDE_DIR})

# Adds a GoogleTest executable for one subsystem's test folder: every .cpp in it and the SOURCES
# given. With GUI, the test program starts an X server of its own (Xvfb) and the toolkit's GUI.
# PREFIX goes in front of its test names, where another program runs tests of the same names.
# SCREEN (in Xvfb's terms, e.g. 1366x768x24) is the screen its X server has unless QV_TEST_SCREEN
# names another. With ACCESSIBILITY, it runs with an accessibility bus of its own
# (tests/fixtures/accessibilityBus.h).
function(qv_add_test_suite name)
  cmake_parse_arguments(ARG "GUI;ACCESSIBILITY" "PREFIX;SCREEN" "LIBS;SOURCES" ${ARGN})
  set(main qv_test_main)
  if(ARG_GUI)
    set(main qv_gui_test_main)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_SCREEN)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/fixtures/askedScreen.cpp)
  endif()
  if(ARG_ACCESSIBILITY)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/fixtures/askedAccessibilityBus.cpp)
  endif()
  add_executable(${name} ${sources} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_BIN_DIR="${QV_BIN_DIR}")
  if(ARG_SCREEN)
    target_compile_definitions(${name} PRIVATE QV_ASKED_SCREEN="${ARG_SCREEN}")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${ARG_PREFIX}" DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# A library made of every source file of the calling folder.
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()
