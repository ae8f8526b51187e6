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
  "without changing it.")
set(CPACK_PACKAGE_CONTACT "Zakromnik developers <zakromnik@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
