# nlohmann/json, header-only, from Debian's nlohmann-json3-dev. The cross builds must not see
# the rest of the host's /usr/include, so every build reaches the headers through a folder
# that holds only them.
find_path(REPAIRVELD_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT REPAIRVELD_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev "
                        "(scripts/setup.sh)")
endif()
set(json_folder ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${json_folder})
file(CREATE_LINK ${REPAIRVELD_JSON_INCLUDE}/nlohmann ${json_folder}/nlohmann SYMBOLIC)
add_library(repairveld_json INTERFACE)
target_include_directories(repairveld_json SYSTEM INTERFACE ${json_folder})
