# Unity builds for the Windows stage (-DDOWNLOADER_UNITY_BUILD=ON): the
# core's folders and the test programs made of the core's unit tests compile
# as a few large files each, so the headers they share (the standard library,
# GoogleTest) are read once per batch instead of once per file. Only targets
# whose sources never include <windows.h> are batched: its macros would
# rename the interfaces' CreateDialog and GetMessage in the files after it.
# A file whose file-local names clash with a neighbour's compiles on its own.
option(DOWNLOADER_UNITY_BUILD "Batch the core's and its tests' sources into unity files (Windows stage)" OFF)
if(NOT DOWNLOADER_UNITY_BUILD)
  return()
endif()

set(unity_targets resources_objects xml_objects app_objects device_objects discovery_objects delivery_objects
                  jobs_autofwdl_objects jobs_customprndl_objects jobs_fwlocdl_objects
                  core_unit_tests dom_unit_tests fake_platform_tests)
foreach(target ${unity_targets})
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endforeach()

# Files whose file-local constants or helpers share a name with another file
# of the same target, in the folder whose targets compile them.
set(own_file_sources
  jobs/fwlocdl/FwLocDlDownload.cpp
  jobs/fwlocdl/LanguageAndCountrySelection.cpp
  device/SendHttpViaNetwork.cpp
  delivery/FirmwareDatecodes.cpp)
foreach(source ${own_file_sources})
  get_filename_component(folder ${CMAKE_SOURCE_DIR}/${source} DIRECTORY)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} DIRECTORY ${folder}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
set(own_file_tests
  tests/unit/discovery/InstalledPrintersTest.cpp
  tests/unit/jobs/CustomPrnDlTest.cpp
  tests/unit/jobs/FwLocDlTest.cpp)
foreach(source ${own_file_tests})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} DIRECTORY ${CMAKE_SOURCE_DIR}/tests/windows
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
