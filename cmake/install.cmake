# What an install puts where (under the prefix):
#   bin/pelorin.scr                         what users run: execs the keeper or the program
#   libexec/pelorin/pelorin.scr             the program
#   libexec/pelorin/pelorin-keeper          its keeper (a locking saver's cover and grabs)
#   libexec/pelorin/pelorin-keeper-wayland  its keeper on a Wayland compositor
#   share/pelorin/                          its data: help documents, xscreensaver settings file
#   share/xscreensaver/config/pelorin.scr.xml   where xscreensaver-settings looks
#   libexec/xscreensaver/pelorin.scr        a link to the program (PELORIN_XSCREENSAVER_LINK)
#   share/applications/pelorin-settings.desktop   the menu entry of the settings
#   share/applications/screensavers/pelorin.desktop  the display mode, for
#                                           mate-screensaver
#   share/icons/hicolor/NxN/apps/pelorin.png   the program's icon, made from
#                                           its resource by tools/make_icons.cpp
#   share/metainfo/org.pelorin.Pelorin.metainfo.xml   AppStream
#   share/man/man1, share/man/ja/man1       the manual page, in English and Japanese
#   share/doc/pelorin/                      README, LICENSE, docs/ (those over 4 kB
#                                           compressed); copyright and changelog.gz
#                                           from package.cmake

install(TARGETS pelorin_scr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pelorin_program pelorin_keeper_exe pelorin_keeper_wayland_exe
  RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pelorin)
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pelorin)
# xscreensaver-settings finds a mode's settings file by the first word of its
# command.
install(FILES data/xscreensaver/pelorin.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config RENAME pelorin.scr.xml)

# xscreensaver also runs the modes it finds in its own directory of display
# modes, /usr/libexec/xscreensaver; a link there is useful only when the
# program itself is installed to /usr. AUTO decides at install time.
set(PELORIN_XSCREENSAVER_LINK AUTO CACHE STRING
  "Link the program into libexec/xscreensaver: ON, OFF, or AUTO (when installing to /usr)")
set_property(CACHE PELORIN_XSCREENSAVER_LINK PROPERTY STRINGS AUTO ON OFF)
install(CODE "
  set(mode \"${PELORIN_XSCREENSAVER_LINK}\")
  set(bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(libexecdir \"${CMAKE_INSTALL_LIBEXECDIR}\")
" CODE [[
  if(mode STREQUAL "ON" OR (mode STREQUAL "AUTO" AND CMAKE_INSTALL_PREFIX STREQUAL "/usr"))
    set(dir "${CMAKE_INSTALL_PREFIX}/${libexecdir}/xscreensaver")
    file(RELATIVE_PATH target "${dir}" "${CMAKE_INSTALL_PREFIX}/${bindir}/pelorin.scr")
    message(STATUS "Installing: $ENV{DESTDIR}${dir}/pelorin.scr -> ${target}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${dir}")
    file(CREATE_LINK "${target}" "$ENV{DESTDIR}${dir}/pelorin.scr" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${dir}/pelorin.scr")
  endif()
]])

# The desktop's entries: the settings in the menu, the display mode where
# mate-screensaver looks for them, and what software centres show.
install(FILES packaging/desktop/pelorin-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/desktop/pelorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
# The release's date, as the changelog's first signature gives it.
file(STRINGS packaging/changelog PELORIN_SIGNATURE REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])" _ "${PELORIN_SIGNATURE}")
set(PELORIN_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND PELORIN_MONTHS "${CMAKE_MATCH_2}" PELORIN_MONTH)
math(EXPR PELORIN_MONTH "${PELORIN_MONTH} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${PELORIN_MONTH}" _n)
if(_n EQUAL 1)
  set(PELORIN_MONTH "0${PELORIN_MONTH}")
endif()
string(LENGTH "${CMAKE_MATCH_1}" _n)
set(PELORIN_DAY "${CMAKE_MATCH_1}")
if(_n EQUAL 1)
  set(PELORIN_DAY "0${PELORIN_DAY}")
endif()
set(PELORIN_RELEASE_DATE "${CMAKE_MATCH_3}-${PELORIN_MONTH}-${PELORIN_DAY}")
configure_file(packaging/desktop/metainfo.xml.in
  "${CMAKE_BINARY_DIR}/share/metainfo/org.pelorin.Pelorin.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/share/metainfo/org.pelorin.Pelorin.metainfo.xml"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon, in the sizes of the hicolor theme, made at build time from the
# program's own icon resource.
add_executable(pelorin_make_icons tools/make_icons.cpp)
target_link_libraries(pelorin_make_icons PRIVATE pelorin_saver pelorin_core PkgConfig::PNG)
set(PELORIN_ICONS "${CMAKE_BINARY_DIR}/share/icons/hicolor")
add_custom_command(OUTPUT "${PELORIN_ICONS}/256x256/apps/pelorin.png"
  COMMAND pelorin_make_icons "${PELORIN_ICONS}"
  DEPENDS pelorin_make_icons
  VERBATIM)
add_custom_target(icons ALL DEPENDS "${PELORIN_ICONS}/256x256/apps/pelorin.png")
install(DIRECTORY "${PELORIN_ICONS}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The manual pages: their sources in man/, the version filled in, compressed
# as installed manual pages are.
function(pelorin_gzip source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND gzip -9nc "${source}" > "${output}"
    DEPENDS "${source}"
    VERBATIM)
endfunction()
set(PELORIN_MANUALS)
foreach(lang en ja)
  set(page "${CMAKE_BINARY_DIR}/man/${lang}/pelorin.scr.1")
  configure_file(man/${lang}/pelorin.scr.1 "${page}" @ONLY)
  pelorin_gzip("${page}" "${page}.gz")
  list(APPEND PELORIN_MANUALS "${page}.gz")
endforeach()
install(FILES "${CMAKE_BINARY_DIR}/man/en/pelorin.scr.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${CMAKE_BINARY_DIR}/man/ja/pelorin.scr.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
add_custom_target(manual ALL DEPENDS ${PELORIN_MANUALS})

# The documents; those over 4 kB compressed, as Debian asks. The choice is
# made when CMake runs, which it does again when one of them changes.
set(PELORIN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pelorin)
set(PELORIN_DOCS)
file(GLOB_RECURSE PELORIN_DOC_SOURCES RELATIVE "${CMAKE_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/docs/*")
foreach(doc README.md LICENSE ${PELORIN_DOC_SOURCES})
  get_filename_component(dir "${doc}" DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${doc}")
  file(SIZE "${CMAKE_SOURCE_DIR}/${doc}" size)
  # Texts only: pictures are compressed already.
  if(size GREATER 4096 AND doc MATCHES "(\\.md|LICENSE)$")
    set(packed "${CMAKE_BINARY_DIR}/doc/${doc}.gz")
    get_filename_component(packed_dir "${packed}" DIRECTORY)
    file(MAKE_DIRECTORY "${packed_dir}")
    pelorin_gzip("${CMAKE_SOURCE_DIR}/${doc}" "${packed}")
    list(APPEND PELORIN_DOCS "${packed}")
    install(FILES "${packed}" DESTINATION ${PELORIN_DOCDIR}/${dir})
  else()
    install(FILES "${doc}" DESTINATION ${PELORIN_DOCDIR}/${dir})
  endif()
endforeach()
add_custom_target(documents ALL DEPENDS ${PELORIN_DOCS})
