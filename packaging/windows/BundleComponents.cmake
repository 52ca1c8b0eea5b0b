# cmake -DBUNDLE=FOLDER -DOUTPUT=FILE.wxi [-DRESERVED=name;name...] -P BundleComponents.cmake
#
# Writes the wixl include of an update bundle: every file under FOLDER, in
# the same folders below the install folder (the program finds the files a
# manifest names beside itself), one component each, and the component group
# BundleFiles. FOLDER/manifest.xml, which must be there, gets the file key
# BundleManifest. RESERVED names the program's own files, which a bundle may
# not bring along.
cmake_minimum_required(VERSION 3.25)

get_filename_component(BUNDLE "${BUNDLE}" ABSOLUTE)
if(NOT IS_DIRECTORY "${BUNDLE}")
  message(FATAL_ERROR "The update bundle ${BUNDLE} is not a folder")
endif()
if(NOT EXISTS "${BUNDLE}/manifest.xml")
  message(FATAL_ERROR "The update bundle ${BUNDLE} has no manifest.xml")
endif()

function(xml_text out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The identifiers of the installer's tables: a letter, then letters, digits
# and underscores; made from the path, so they stay from one build to the next.
function(table_id out prefix path)
  string(MD5 hash "${path}")
  string(SUBSTRING "${hash}" 0 20 hash)
  set(${out} "${prefix}_${hash}" PARENT_SCOPE)
endfunction()

# A name of the folder RELATIVE (empty: the bundle's top) as a path in the bundle.
function(bundle_path out relative name)
  if(relative)
    set(${out} "${relative}/${name}" PARENT_SCOPE)
  else()
    set(${out} "${name}" PARENT_SCOPE)
  endif()
endfunction()

set(components)
# One folder of the bundle, its files and then its folders, below the
# element already opened for it.
function(write_folder relative indent)
  set(here "${BUNDLE}")
  if(relative)
    set(here "${BUNDLE}/${relative}")
  endif()
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${here}" "${here}/*")
  list(SORT entries)
  set(text "")
  set(folders)
  foreach(name ${entries})
    bundle_path(path "${relative}" "${name}")
    # The installer's preprocessor would read $( in a name as a variable.
    if(name MATCHES "\\$")
      message(FATAL_ERROR "The update bundle's file name ${path} holds a $")
    endif()
    if(IS_DIRECTORY "${here}/${name}")
      list(APPEND folders "${name}")
      continue()
    endif()
    if(NOT relative)
      string(TOLOWER "${name}" lower)
      foreach(reserved ${RESERVED})
        string(TOLOWER "${reserved}" reserved)
        if(lower STREQUAL reserved)
          message(FATAL_ERROR "The update bundle brings ${name}, a file of the program itself")
        endif()
      endforeach()
    endif()
    table_id(component Bundle "${path}")
    set(key "${component}")
    if(path STREQUAL "manifest.xml")
      set(key BundleManifest)
    endif()
    xml_text(name_xml "${name}")
    # wixl reads a source's path from its working folder, which is /.
    file(RELATIVE_PATH source / "${here}/${name}")
    xml_text(source_xml "${source}")
    string(APPEND text "${indent}<Component Id=\"${component}\" Guid=\"*\" Win64=\"yes\">\n"
                       "${indent}  <File Id=\"${key}\" Name=\"${name_xml}\" Source=\"${source_xml}\" KeyPath=\"yes\"/>\n"
                       "${indent}</Component>\n")
    list(APPEND components ${component})
  endforeach()
  foreach(name ${folders})
    bundle_path(path "${relative}" "${name}")
    table_id(folder BundleFolder "${path}")
    xml_text(name_xml "${name}")
    string(APPEND text "${indent}<Directory Id=\"${folder}\" Name=\"${name_xml}\">\n")
    write_folder("${path}" "${indent}  ")
    string(APPEND text "${folder_text}${indent}</Directory>\n")
  endforeach()
  set(folder_text "${text}" PARENT_SCOPE)
  set(components "${components}" PARENT_SCOPE)
endfunction()

write_folder("" "    ")
set(refs "")
foreach(component ${components})
  string(APPEND refs "    <ComponentRef Id=\"${component}\"/>\n")
endforeach()
file(WRITE "${OUTPUT}.part"
  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
  "<!-- The update bundle's files, written by BundleComponents.cmake -->\n"
  "<Include>\n"
  "<Fragment>\n"
  "  <DirectoryRef Id=\"INSTALLDIR\">\n"
  "${folder_text}"
  "  </DirectoryRef>\n"
  "  <ComponentGroup Id=\"BundleFiles\">\n"
  "${refs}"
  "  </ComponentGroup>\n"
  "</Fragment>\n"
  "</Include>\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
