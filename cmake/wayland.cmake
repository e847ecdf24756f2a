# The Wayland protocols the Wayland keeper speaks, as C code that
# wayland-scanner makes from their descriptions: those Debian ships in
# wayland-protocols, and for wlroots' own protocols (which it does not ship)
# descriptions of our own in platform/keeper_wayland/protocols.
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-cursor)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER)
  message(FATAL_ERROR "wayland-protocols and wayland-scanner are needed (apt-get install wayland-protocols libwayland-bin)")
endif()
set(PELORIN_PROTOCOLS_OUT ${CMAKE_BINARY_DIR}/protocols)
file(MAKE_DIRECTORY ${PELORIN_PROTOCOLS_OUT})

# pelorin_wayland_protocols(<target> <xml>...): the client header
# (<name>-client-protocol.h) and the interface code of each, compiled into
# <target> (so that its own link check sees them).
function(pelorin_wayland_protocols target)
  set(sources)
  set(headers)
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    set(header ${PELORIN_PROTOCOLS_OUT}/${name}-client-protocol.h)
    set(code ${PELORIN_PROTOCOLS_OUT}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
      DEPENDS ${xml} VERBATIM)
    add_custom_command(OUTPUT ${code}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml} VERBATIM)
    list(APPEND sources ${header} ${code})
    list(APPEND headers ${header})
  endforeach()
  # The headers alone, for scripts/lint, which reads the sources without
  # building them.
  add_custom_target(${target}_protocols DEPENDS ${headers})
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${PELORIN_PROTOCOLS_OUT})
endfunction()

set(PELORIN_OWN_PROTOCOLS ${CMAKE_SOURCE_DIR}/platform/keeper_wayland/protocols)
set(PELORIN_WAYLAND_PROTOCOLS
  ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
  ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
  ${WAYLAND_PROTOCOLS_DIR}/staging/ext-session-lock/ext-session-lock-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/staging/fractional-scale/fractional-scale-v1.xml
  ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
  ${PELORIN_OWN_PROTOCOLS}/wlr-layer-shell-unstable-v1.xml
  ${PELORIN_OWN_PROTOCOLS}/wlr-input-inhibitor-unstable-v1.xml
  ${PELORIN_OWN_PROTOCOLS}/wlr-screencopy-unstable-v1.xml)
