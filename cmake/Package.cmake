# The Debian package of the register, made from what `cmake --install`
# installs:  cd build && cpack -G DEB  writes zakromnik_<version>_<arch>.deb.
# Its Depends are computed by dpkg-shlibdeps (dpkg-dev) from the shared
# libraries the two programs load.
set(CPACK_PACKAGE_NAME zakromnik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop register of goods")
# Lines of at most 80 columns, as Debian's control files want them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Keeps a register of goods (name, importing country, quantity) and a list\n"
  "of countries in one window with a Russian interface. The register is one\n"
  "plain text file, goods.txt, in code page 1251, rewritten in full and\n"
  "safely after every change. zakromnik-check checks a hand-edited goods file\n"
  "without changing it, and writes the register as CSV or as an OpenDocument\n"
  "spreadsheet.")
# No address reaches the developers yet: the reserved .invalid domain says
# so rather than a host that looks real.
set(CPACK_PACKAGE_CONTACT "The Zakromnik developers <developers@zakromnik.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what dpkg-shlibdeps finds: Qt's own texts in Russian, and Qt's
# Wayland platform for the desktops that run Wayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

# Debian's documents of the package: the licence in the machine-readable
# copyright format, made from LICENSE; the changelog and the man pages
# compressed as gzip -9n does, with no name or time inside.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE zak_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*)" zak_matched "${zak_license}")
set(zak_copyright ${CMAKE_MATCH_1})
string(REGEX REPLACE "\n\n" "\n.\n" zak_license_text "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" zak_license_text " ${zak_license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: zakromnik\n\n"
  "Files: *\nCopyright: ${zak_copyright}\nLicense: Expat\n${zak_license_text}")
set(zak_gzipped)
foreach(source ui/zakromnik.1 tools/zakromnik-check.1 cmake/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(gzipped ${PROJECT_BINARY_DIR}/debian/${name}.gz)
  add_custom_command(OUTPUT ${gzipped} COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${gzipped}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND zak_gzipped ${gzipped})
endforeach()
add_custom_target(zakromnik_package_docs ALL DEPENDS ${zak_gzipped})
install(FILES ${PROJECT_BINARY_DIR}/debian/zakromnik.1.gz ${PROJECT_BINARY_DIR}/debian/zakromnik-check.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz ${PROJECT_BINARY_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zakromnik)
# The compiler's name and version, which the stripping leaves in each program.
foreach(program zakromnik zakromnik-check)
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")")
endforeach()

include(CPack)
