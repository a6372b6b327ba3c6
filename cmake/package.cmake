# The Debian package, made by CPack from the install rules (scripts/package.sh).
# Its dependencies come from the shared libraries the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zevprog)
set(CPACK_PACKAGE_VENDOR "The zevprog developers")
set(CPACK_PACKAGE_CONTACT "The zevprog developers <zevprog@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console and command line of the ZEV130/ZEV131 EPROM and MACH programmer")
# Lines of the long description stay within 80 columns, as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION
    "zevprog is the menu-driven operator console of the ZEV130 and ZEV131\n\
programmer boards, zevctl runs the same operations from the command line for\n\
scripts and benches, and zevboard simulates a board on a pseudo-terminal.\n\
A udev rule lets the user at the seat open the usual USB-serial adapters and\n\
keeps ModemManager away from them.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ser2net")
include(CPack)
