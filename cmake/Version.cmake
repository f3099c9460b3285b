# The one version number, project()'s: the programs' version block and --version, the
# packages and their file names all take it from here.
foreach(part MAJOR MINOR PATCH TWEAK)
    set(REPAIRVELD_VERSION_${part} ${PROJECT_VERSION_${part}})
    if(REPAIRVELD_VERSION_${part} STREQUAL "")
        set(REPAIRVELD_VERSION_${part} 0)
    endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/repairveld_version.h.in
               ${PROJECT_BINARY_DIR}/generated/repairveld_version.h @ONLY)
add_library(repairveld_version INTERFACE)
target_include_directories(repairveld_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
