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

# What GTK tells screen readers, where the toolkit offers no way to change it: ATK's objects.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ATK REQUIRED IMPORTED_TARGET atk)

find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)

# mimetic ships neither a pkg-config file nor a CMake package.
find_path(MIMETIC_INCLUDE_DIR mimetic/mimetic.h REQUIRED)
find_library(MIMETIC_LIBRARY mimetic REQUIRED)
add_library(qv_mimetic UNKNOWN IMPORTED)
set_target_properties(qv_mimetic PROPERTIES
  IMPORTED_LOCATION ${MIMETIC_LIBRARY}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${MIMETIC_INCLUDE_DIR})

# A library made of every source file of the calling folder.
function(qv_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()
