# nlohmann/json, the JSON library of mapedit (Debian package nlohmann-json3-dev), as the target
# nlohmann_json::nlohmann_json. It is header-only, so a cross build uses the build host's
# headers too: copied alone into the build tree, since putting the host's /usr/include on a
# cross compiler's path would bring in the host's C library headers as well.
if(CMAKE_CROSSCOMPILING)
  find_path(MOSAIC_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
    DOC "Folder holding nlohmann/json.hpp (Debian package nlohmann-json3-dev)")
  if(NOT MOSAIC_JSON_INCLUDE_DIR)
    message(FATAL_ERROR "nlohmann/json not found: install it (Debian: apt-get install "
      "nlohmann-json3-dev) or set MOSAIC_JSON_INCLUDE_DIR")
  endif()
  file(COPY ${MOSAIC_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/json-headers)
  add_library(mosaic_nlohmann_json INTERFACE)
  target_include_directories(mosaic_nlohmann_json SYSTEM INTERFACE
    ${CMAKE_BINARY_DIR}/json-headers)
  add_library(nlohmann_json::nlohmann_json ALIAS mosaic_nlohmann_json)
else()
  find_package(nlohmann_json 3 REQUIRED)
endif()
