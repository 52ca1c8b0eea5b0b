# cmake -DWIXL=... -DMSIBUILD=... -DWXS=downloader.wxs -DOUTPUT=FILE.msi -DVERSION=A.B.C
#       -DPROGRAM_DIR=... -DLANGUAGES_WXI=... -DBUNDLE=FOLDER -DICON=... -P MakeMsi.cmake
#
# Makes the installer package: the bundle's include (BundleComponents.cmake),
# the package from downloader.wxs with wixl, and then what wixl cannot write
# itself, with msibuild: the public properties of the printer's values in
# SecureCustomProperties, so that an installation by management software
# hands them to the part of the installer that writes the values, and the
# folder of RemoveFolder.
cmake_minimum_required(VERSION 3.25)

get_filename_component(work "${OUTPUT}" DIRECTORY)
get_filename_component(name "${OUTPUT}" NAME_WE)
set(bundle_wxi "${work}/${name}-bundle.wxi")
execute_process(COMMAND "${CMAKE_COMMAND}" -DBUNDLE=${BUNDLE} -DOUTPUT=${bundle_wxi}
                        "-DRESERVED=downloader.exe;raredavurir01.dll;corvanepccompio.dll"
                        -P "${CMAKE_CURRENT_LIST_DIR}/BundleComponents.cmake"
                COMMAND_ERROR_IS_FATAL ANY)

file(REMOVE "${OUTPUT}" "${OUTPUT}.part")
get_filename_component(languages_dir "${LANGUAGES_WXI}" DIRECTORY)
# wixl 0.101 takes no absolute path of a source file, only one from its
# working folder: it runs in /, and the paths are given from there.
file(RELATIVE_PATH program_dir / "${PROGRAM_DIR}")
file(RELATIVE_PATH icon / "${ICON}")
get_filename_component(bundle_wxi_name "${bundle_wxi}" NAME)
execute_process(COMMAND "${WIXL}" -a x64 -D Version=${VERSION} -D ProgramDir=${program_dir}
                        -D BundleWxi=${bundle_wxi_name} -D Icon=${icon} -I "${languages_dir}" -I "${work}"
                        -o "${OUTPUT}.part" "${WXS}"
                WORKING_DIRECTORY /                COMMAND_ERROR_IS_FATAL ANY)

set(secure PRINTERNAME PORT CONNECTIONTYPE IPADDRESS HOSTNAME MACADDRESS RUNUPDATE
           WIX_DOWNGRADE_DETECTED WIX_UPGRADE_DETECTED)
list(JOIN secure ";" secure)
execute_process(COMMAND "${MSIBUILD}" "${OUTPUT}.part" -q
                        "UPDATE `Property` SET `Value` = '${secure}' WHERE `Property` = 'SecureCustomProperties'"
                COMMAND_ERROR_IS_FATAL ANY)
# wixl takes no Directory for RemoveFolder: the maker's folder, which the
# package removes when it is empty, is set here.
execute_process(COMMAND "${MSIBUILD}" "${OUTPUT}.part" -q
                        "UPDATE `RemoveFile` SET `DirProperty` = 'CorvaneFolder' WHERE `FileKey` = 'RemoveCorvaneFolder'"
                COMMAND_ERROR_IS_FATAL ANY)
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
