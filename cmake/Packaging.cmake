# What is installed, and the release packages made of it by the build's `package` target:
# on Linux repairveld, the simulated board as repairveld-boardsim and their manual pages, in
# a Debian package; on Windows the operator's folder (the two programs, the Russian
# operator's guide and the licence), in a zip.
include(GNUInstallDirs)

set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "RepairVELDLoader developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "repair the boot loader of a terminal's board over a serial port")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/PackageWindows.cmake)
else()
    include(${CMAKE_CURRENT_LIST_DIR}/PackageDebian.cmake)
endif()
include(CPack)
