# The layers of the platform and the saver as libraries that enforce their
# rules: a layer compiles against the headers of the layers it links and no
# others (each has an include root of its own), and, with
# PELORIN_LAYER_CHECKS, links on its own against them alone, so a call into
# a layer it may not use is an undefined symbol.

# An INTERFACE target whose include root holds only the given source paths,
# as links into the source tree. DIRECT instead puts one source directory
# itself on the include path.
function(pelorin_header_root target)
  cmake_parse_arguments(H "" "DIRECT" "" ${ARGN})
  add_library(${target} INTERFACE)
  if(H_DIRECT)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/${H_DIRECT})
    return()
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path ${H_UNPARSED_ARGUMENTS})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${path})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} INTERFACE ${root})
endfunction()

# pelorin_layer(<target> SOURCES <globs> HEADERS <paths> [LINKS <targets>]
#               [CHECK_AGAINST <layers>])
# LINKS are the layers (and outside libraries) the layer may use;
# CHECK_AGAINST are layers its own link check resolves against besides them
# (the saver's calls go to the API, which the platform layers implement).
function(pelorin_layer target)
  cmake_parse_arguments(L "" "" "SOURCES;HEADERS;LINKS;CHECK_AGAINST" ${ARGN})
  set(globs)
  foreach(g ${L_SOURCES})
    list(APPEND globs ${CMAKE_SOURCE_DIR}/${g})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  pelorin_header_root(${target}_headers ${L_HEADERS})
  target_link_libraries(${target} PUBLIC ${target}_headers ${L_LINKS})

  if(NOT PELORIN_LAYER_CHECKS)
    return()
  endif()
  add_library(${target}_linkcheck SHARED $<TARGET_OBJECTS:${target}>)
  set_target_properties(${target}_linkcheck PROPERTIES
    LINKER_LANGUAGE CXX
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-checks)
  target_link_options(${target}_linkcheck PRIVATE LINKER:--no-undefined)
  foreach(dep ${L_LINKS} ${L_CHECK_AGAINST})
    if(TARGET ${dep}_linkcheck)
      target_link_libraries(${target}_linkcheck PUBLIC ${dep}_linkcheck)
    elseif(NOT dep MATCHES "^pelorin_")
      target_link_libraries(${target}_linkcheck PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# A symbolic link at <link> to <target>, made (or remade) at configure time.
function(pelorin_link target link)
  get_filename_component(parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
endfunction()
