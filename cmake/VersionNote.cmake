# The platform form of a version resource: an ELF note in the program or shared library file.
#   section ".note.quorvel.version" (type SHT_NOTE), one note: owner "Quorvel", type 1, and a
#   description of eight 16-bit numbers in the target's byte order: the file version a.b.c.d,
#   then the product version e.f.g.h.
# qv_version_note(target FILE a.b.c.d [PRODUCT e.f.g.h]); the product version defaults to the file
# version.
function(qv_version_note target)
  cmake_parse_arguments(ARG "" "FILE;PRODUCT" "" ${ARGN})
  if(NOT ARG_PRODUCT)
    set(ARG_PRODUCT ${ARG_FILE})
  endif()
  foreach(version IN ITEMS ${ARG_FILE} ${ARG_PRODUCT})
    if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
      message(FATAL_ERROR "qv_version_note: ${version} is not four numbers a.b.c.d")
    endif()
  endforeach()
  string(REPLACE "." ", " file_numbers ${ARG_FILE})
  string(REPLACE "." ", " product_numbers ${ARG_PRODUCT})
  set(QV_NOTE_NUMBERS "${file_numbers}, ${product_numbers}")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_versionNote.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/versionNote.cpp.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
