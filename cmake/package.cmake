# The Debian package: cpack -G DEB in the build tree gives
# pelorin_<version>_<arch>.deb, the program and its files under /usr.

set(CPACK_PACKAGE_NAME pelorin)
set(CPACK_PACKAGE_VENDOR "The Pelorin authors")
# Debian asks for a name and an address that takes mail; the project has none
# yet, so the default names a domain that cannot exist. A packager sets it.
set(PELORIN_MAINTAINER "The Pelorin authors <authors@pelorin.invalid>" CACHE STRING
  "The package's Maintainer field and the changelog's signature: a name and an e-mail address")
set(CPACK_PACKAGE_CONTACT "${PELORIN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bouncing-ball screen saver from Japanese Windows 3.1")
# Lines of the extended description as dpkg shows them (at most 79 columns).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Pelorin is a screen saver written for Japanese Windows 3.1, rebuilt for X11."
  "A shaded ball falls and bounces ever lower, or travels like a billiard ball"
  "and rebounds from the edges of the screen, over black or over a frozen image"
  "of the desktop, its colours drifting as it moves."
  ""
  "The configuration dialog and the password prompt are those of the original,"
  "in Japanese. The saver can lock the screen with a Windows 3.1 style"
  "screen-saver password, and runs on its own, from xss-lock, or as an"
  "xscreensaver display mode.")
# The two documents Debian expects of every package: the licence in its
# machine-readable form, and the changelog, signed by the maintainer.
install(FILES packaging/copyright DESTINATION ${PELORIN_DOCDIR})
configure_file(packaging/changelog "${CMAKE_BINARY_DIR}/doc/changelog" @ONLY)
pelorin_gzip("${CMAKE_BINARY_DIR}/doc/changelog" "${CMAKE_BINARY_DIR}/doc/changelog.gz")
add_custom_target(debian_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/doc/changelog.gz")
install(FILES "${CMAKE_BINARY_DIR}/doc/changelog.gz" DESTINATION ${PELORIN_DOCDIR})

set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")

set(CPACK_GENERATOR DEB)
# The install sees the real prefix (/usr) and a DESTDIR, as a system install
# does, so what it decides by the prefix is the same in the package.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialogs' gothic face, and the desktop's viewer for the help documents.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xss-lock")

include(CPack)
