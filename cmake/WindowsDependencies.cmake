# What the Windows build takes from Debian's packages: {fmt} as headers only
# (libfmt-dev) and GoogleTest built from its source (googletest), both for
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
add_library(fmt::fmt ALIAS fmt_header_only)

if(DOWNLOADER_BUILD_TESTS)
  set(DOWNLOADER_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (googletest)")
  if(NOT EXISTS ${DOWNLOADER_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest source not found in ${DOWNLOADER_GOOGLETEST_SOURCE}: scripts/install-deps-windows installs googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${DOWNLOADER_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
