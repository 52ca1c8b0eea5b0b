# Debian's hardening flags for everything the program is built from: the
# fortified C library calls, the stack protector, format checks and a
# read-only relocation table, as dpkg-buildflags gives them (a fixed set of
# the same flags where it is missing). The build type keeps its own
# optimisation and debug flags. The fortified calls need an optimising
# build, and the sanitizers bring checks of their own, so neither a Debug
# build nor a sanitized one takes the flags.
#
# The folders of the sources and of the build are written "." into the
# objects (file names in debug data and messages), so that two builds of
# one commit give the same files wherever they are made.
option(DOWNLOADER_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)

set(DOWNLOADER_HARDENING_FLAGS)
if(DOWNLOADER_HARDENING AND NOT WIN32 AND NOT DOWNLOADER_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  set(compile_flags)
  set(link_flags)
  if(DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${DPKG_BUILDFLAGS} --get ${kind} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      # The build type's -O and -g stay; the folders are mapped below.
      list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
      if(kind STREQUAL "LDFLAGS")
        list(APPEND link_flags ${flags})
      else()
        list(APPEND compile_flags ${flags})
      endif()
    endforeach()
  else()
    set(compile_flags -Wdate-time -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security)
    set(link_flags -Wl,-z,relro)
  endif()
  # The build folder often lies inside the sources: its map comes last, so
  # it is the one the compiler applies to the files under it.
  list(APPEND compile_flags "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
  add_compile_options(${compile_flags})
  add_link_options(${link_flags})
  set(DOWNLOADER_HARDENING_FLAGS ${compile_flags} ${link_flags})
  list(JOIN DOWNLOADER_HARDENING_FLAGS " " shown)
  message(STATUS "Hardening flags: ${shown}")
endif()
