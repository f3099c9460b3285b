# The Linux install and its Debian package, repairveld_<version>_amd64.deb. Its dependencies
# are those of the shared libraries the programs link (dpkg-shlibdeps).

# Debian keeps manual pages compressed, without name or time stamp in the gzip header.
set(man_pages repairveld.1 repairveld-boardsim.1)
set(compressed_pages)
foreach(page ${man_pages})
    configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.in ${PROJECT_BINARY_DIR}/doc/${page} @ONLY)
    add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/doc/${page}.gz
        COMMAND gzip -9n -f -k ${PROJECT_BINARY_DIR}/doc/${page}
        DEPENDS ${PROJECT_BINARY_DIR}/doc/${page}
        VERBATIM)
    list(APPEND compressed_pages ${PROJECT_BINARY_DIR}/doc/${page}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})

install(TARGETS repairveld RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The simulated board is installed under a name that says whose it is; in the build folder
# and the tests it stays boardsim. install(TARGETS) would strip it when asked (cmake
# --install --strip, CPack) but cannot rename it, so the renamed copy is stripped here.
install(PROGRAMS $<TARGET_FILE:boardsim> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME repairveld-boardsim)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/repairveld-boardsim\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/repairveld
        RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME repairveld)
set(CPACK_PACKAGE_CONTACT "RepairVELDLoader developers <repairveld@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "repairveld feeds a three-segment repair image to the serial boot monitor of a\n"
    "terminal's board and so restores the board's boot loader. It shows the run's\n"
    "log and progress bars on the terminal and ends with the board's verdict.\n"
    "\n"
    "repairveld-boardsim simulates the board on a pseudo-terminal, for dry runs,\n"
    "training and tests without hardware.\n"
    "\n"
    "Serial devices belong to the group dialout: a user who repairs boards must be\n"
    "a member of it.")
