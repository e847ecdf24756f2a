# What an install puts where (under the prefix):
#   bin/pelorin.scr                         the program
#   libexec/pelorin/pelorin-keeper          its keeper (a locking saver's cover and grabs)
#   share/pelorin/                          its data: help documents, xscreensaver settings file
#   share/xscreensaver/config/pelorin.scr.xml   where xscreensaver-settings looks
#   libexec/xscreensaver/pelorin.scr        a link to the program (PELORIN_XSCREENSAVER_LINK)
#   share/man/man1, share/man/ja/man1       the manual page, in English and Japanese
#   share/doc/pelorin/                      README, LICENSE, docs/; copyright and
#                                           changelog.gz from package.cmake

install(TARGETS pelorin_scr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pelorin_keeper_exe RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pelorin)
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

# The documents.
set(PELORIN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/pelorin)
install(FILES README.md LICENSE DESTINATION ${PELORIN_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${PELORIN_DOCDIR}/docs)
