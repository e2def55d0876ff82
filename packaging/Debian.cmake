# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh)
# makes quorvant_<version>_amd64.deb with its dependencies computed from the
# binary by dpkg-shlibdeps.
include(GNUInstallDirs)

# The documentation Debian asks of every package: copyright, a compressed
# changelog and a manual page.
set(QUORVANT_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
set(QUORVANT_MANPAGE_GZ ${CMAKE_BINARY_DIR}/packaging/quorvant.1.gz)
add_custom_command(
    OUTPUT ${QUORVANT_CHANGELOG_GZ} ${QUORVANT_MANPAGE_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog > ${QUORVANT_CHANGELOG_GZ}
    COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/quorvant.1 > ${QUORVANT_MANPAGE_GZ}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog ${CMAKE_CURRENT_LIST_DIR}/quorvant.1
    COMMENT "Compressing the changelog and the manual page"
)
add_custom_target(quorvant_package_docs ALL DEPENDS ${QUORVANT_CHANGELOG_GZ} ${QUORVANT_MANPAGE_GZ})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${QUORVANT_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvant)
install(FILES ${QUORVANT_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack packs what the build made; it does not build everything (tests,
# benchmarks) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvant)
set(CPACK_PACKAGE_VENDOR "${QUORVANT_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assistant for posting one message to many web forums")
# The package's long description; cpack indents it under the summary line.
set(CPACK_PACKAGE_DESCRIPTION "Quorvant writes one message, converts its web and e-mail addresses into
links in the markup each forum speaks (HTML, UBB code, ezboard code or a
template of the user's own), and inserts it into the forum's posting page
in its built-in browser. It keeps saved messages, forums with their logins
(passwords encrypted, their key in the desktop's keyring) and a watch list
of threads, and tells which threads have new replies.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velliant <support@quorvant.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://${QUORVANT_WEB_ADDRESS}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its Wayland and keyring parts at run time, and the composer loads
# Enchant for spelling at run time; they are what a desktop user expects to
# work.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, gnome-keyring | kwalletmanager, libenchant-2-2, hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
include(CPack)
