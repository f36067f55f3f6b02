# The Debian package: `cmake --build BUILD --target package` writes tessary_VERSION_ARCH.deb.
# The libraries the programs link are found by dpkg-shlibdeps; what they run or load at run time
# is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VENDOR "The Tessary developers")
set(CPACK_PACKAGE_CONTACT "The Tessary developers <developers@tessary.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps private files in AES-256 encrypted vaults (gocryptfs over FUSE) that open as ordinary\n"
    "folders while unlocked, and chosen applications behind an app password.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tessary.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gocryptfs and fuse3: the vaults; libqt6svg6: the icons; the translations and the CJK fonts: the
# four languages of the window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gocryptfs, fuse3, libqt6svg6, qt6-translations-l10n, fonts-noto-cjk")
include(CPack)
