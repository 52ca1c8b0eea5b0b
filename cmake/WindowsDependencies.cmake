# What the Windows build takes from Debian's packages: {fmt} and the JSON
# library as headers only (libfmt-dev, nlohmann-json3-dev) and GoogleTest built from its source (googletest), both for
# the target. Everything else comes from the system's own libraries.
find_package(Threads REQUIRED)

# The headers of libfmt-dev, copied on their own into the build tree: the
# folder they live in also holds the build machine's C library headers.
set(DOWNLOADER_FMT_HEADERS /usr/include/fmt CACHE PATH "The {fmt} headers (libfmt-dev)")
if(NOT EXISTS ${DOWNLOADER_FMT_HEADERS}/printf.h)
  message(FATAL_ERROR "{fmt} headers not found in ${DOWNLOADER_FMT_HEADERS}: scripts/install-deps-windows installs libfmt-dev")
endif()
file(COPY ${DOWNLOADER_FMT_HEADERS} DESTINATION ${CMAKE_BINARY_DIR}/target-include)
add_library(fmt_header_only INTERFACE)
target_include_directories(fmt_header_only SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/target-include)
target_compile_definitions(fmt_header_only INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt-header-only ALIAS fmt_header_only)

# nlohmann-json3-dev is headers only as well: copied the same way.
set(DOWNLOADER_NLOHMANN_JSON_HEADERS /usr/include/nlohmann CACHE PATH "The JSON library's headers (nlohmann-json3-dev)")
if(NOT EXISTS ${DOWNLOADER_NLOHMANN_JSON_HEADERS}/json.hpp)
  message(FATAL_ERROR "JSON headers not found in ${DOWNLOADER_NLOHMANN_JSON_HEADERS}: scripts/install-deps-windows installs nlohmann-json3-dev")
endif()
file(COPY ${DOWNLOADER_NLOHMANN_JSON_HEADERS} DESTINATION ${CMAKE_BINARY_DIR}/target-include)
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/target-include)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_headers)

if(DOWNLOADER_BUILD_TESTS)
  set(DOWNLOADER_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (googletest)")
  if(NOT EXISTS ${DOWNLOADER_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest source not found in ${DOWNLOADER_GOOGLETEST_SOURCE}: scripts/install-deps-windows installs googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${DOWNLOADER_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
