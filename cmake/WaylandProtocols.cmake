# Generates the C bindings of Wayland protocol files with wayland-scanner.
#   tessary_wayland_protocol(<target> <xml> SIDE client|server)
# gives the target the protocol's header (<name>-client-protocol.h or <name>-server-protocol.h)
# and links its generated C code, built apart from the target's C++ warning options.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
set(PLASMA_WAYLAND_PROTOCOLS_DIR /usr/share/plasma-wayland-protocols)

function(tessary_wayland_protocol target xml)
  cmake_parse_arguments(ARG "" "SIDE" "" ${ARGN})
  get_filename_component(name ${xml} NAME_WE)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/wayland)
  set(header ${folder}/${name}-${ARG_SIDE}-protocol.h)
  set(code ${folder}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${WAYLAND_SCANNER} ${ARG_SIDE}-header ${xml} ${header}
    DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  set(library ${target}-${name}-protocol)
  add_library(${library} STATIC ${code})
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} SYSTEM PRIVATE ${folder})
  target_link_libraries(${target} PRIVATE ${library})
endfunction()
