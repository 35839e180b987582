# What the Windows build adds to qelvan.exe: the statically linked Qt platform plugin, the icon
# and version resource, and qelvan-windows.zip, the folder a Windows user unpacks and runs.

# A static Qt needs its platform plugin linked in.
qt_import_plugins(qelvan INCLUDE Qt6::QWindowsIntegrationPlugin)

# The icon is drawn by the program's own artwork code, run during the build (qelvan-icon). When
# cross-building it is built for the build machine with that machine's Qt, the one that provides
# moc and rcc; on Windows it is an ordinary target of this build.
set(QELVAN_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/qelvan.ico)
if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    ExternalProject_Add(qelvan_icon_tool
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/windows/icon
        BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/icon-tool
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=
        INSTALL_COMMAND ""
        BUILD_ALWAYS TRUE
        BUILD_BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/icon-tool/qelvan-icon)
    set(QELVAN_ICON_COMMAND ${CMAKE_CURRENT_BINARY_DIR}/icon-tool/qelvan-icon)
    set(QELVAN_ICON_DEPENDS qelvan_icon_tool ${QELVAN_ICON_COMMAND})
else()
    add_executable(qelvan-icon ${PROJECT_SOURCE_DIR}/tools/windows/icon/make_icon.cpp
                               ${PROJECT_SOURCE_DIR}/src/windows/artwork.cpp)
    target_include_directories(qelvan-icon PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qelvan-icon PRIVATE Qt6::Gui)
    qt_import_plugins(qelvan-icon INCLUDE Qt6::QOffscreenIntegrationPlugin)
    set(QELVAN_ICON_COMMAND qelvan-icon)
    set(QELVAN_ICON_DEPENDS qelvan-icon)
endif()
add_custom_command(OUTPUT ${QELVAN_ICON_FILE}
    COMMAND ${QELVAN_ICON_COMMAND} ${QELVAN_ICON_FILE}
    DEPENDS ${QELVAN_ICON_DEPENDS}
    COMMENT "Drawing qelvan.ico")
configure_file(${PROJECT_SOURCE_DIR}/src/platform/win32/qelvan.rc.in
               ${CMAKE_CURRENT_BINARY_DIR}/qelvan.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qelvan.rc PROPERTIES
    OBJECT_DEPENDS ${QELVAN_ICON_FILE})
target_sources(qelvan PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/qelvan.rc)

# The zip: a folder "qelvan" with qelvan.exe and the bundled tables (with their NOTICE) beside
# it, since the keyboard reads its tables from its working directory, which is the program's
# folder when it is started from Explorer; the Zhuyin and the Cantonese (Jyutping) sets, when
# their folders are in the source tree, each in a folder of its own with a line on starting the
# keyboard there (the tray menu also lists them and switches to one); the licence, and in
# "licenses" the texts of the licences of Qt and the runtime linked into qelvan.exe, with a note
# on the Qt version and where its source is.
function(qelvan_table_files folder out)
    file(GLOB files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*)
    list(FILTER files EXCLUDE REGEX "/\\.[^/]*$")  # no .gitattributes and the like
    list(FILTER files EXCLUDE REGEX "/SOURCES$")  # the record of the data, for rebuilding them
    set(${out} ${files} PARENT_SCOPE)
endfunction()
qelvan_table_files(tables QELVAN_BUNDLED_TABLES)
qelvan_table_files(tables-zhuyin QELVAN_ZHUYIN_TABLES)
qelvan_table_files(tables-jyutping QELVAN_JYUTPING_TABLES)
set(QELVAN_ZIP ${PROJECT_BINARY_DIR}/qelvan-windows.zip)
set(QELVAN_ZIP_STAGE ${CMAKE_CURRENT_BINARY_DIR}/zip-stage)
set(QELVAN_ZIP_DIR ${QELVAN_ZIP_STAGE}/qelvan)
set(QELVAN_COPY_TABLES ${CMAKE_COMMAND} -E true)
if(QELVAN_BUNDLED_TABLES)
    set(QELVAN_COPY_TABLES ${CMAKE_COMMAND} -E copy ${QELVAN_BUNDLED_TABLES} ${QELVAN_ZIP_DIR}/)
endif()
set(QELVAN_ZIP_FOLDERS ${QELVAN_ZIP_DIR}/licenses)
# The other sets: the copy commands of each, or a command that does nothing.
foreach(set_name ZHUYIN JYUTPING)
    string(TOLOWER ${set_name} lower)
    set(QELVAN_COPY_${set_name} ${CMAKE_COMMAND} -E true)
    set(QELVAN_COPY_${set_name}_README ${CMAKE_COMMAND} -E true)
    if(QELVAN_${set_name}_TABLES)
        list(APPEND QELVAN_ZIP_FOLDERS ${QELVAN_ZIP_DIR}/tables-${lower})
        set(QELVAN_COPY_${set_name} ${CMAKE_COMMAND} -E copy ${QELVAN_${set_name}_TABLES}
            ${QELVAN_ZIP_DIR}/tables-${lower}/)
        set(QELVAN_COPY_${set_name}_README ${CMAKE_COMMAND} -E copy
            ${PROJECT_SOURCE_DIR}/packaging/windows/tables-${lower}-README.txt
            ${QELVAN_ZIP_DIR}/tables-${lower}/README.txt)
    endif()
endforeach()
# The program goes into the zip without its symbol tables and debugging information.
if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "No strip program for ${CMAKE_CXX_COMPILER}: set CMAKE_STRIP")
endif()

# The licences. Qt's source: Debian's qt6-base of the version built (tools/windows/
# build-qt-mingw.sh builds the installed qt6-base-dev's version); Debian's copyright files of
# it and of mingw-w64 list the licences of everything linked in, third-party code included.
set(QELVAN_QT_SOURCE_VERSION "${Qt6_VERSION}")
find_program(QELVAN_DPKG_QUERY dpkg-query)
if(QELVAN_DPKG_QUERY)
    execute_process(COMMAND ${QELVAN_DPKG_QUERY} -W "-f=\${Version}" qt6-base-dev
                    OUTPUT_VARIABLE debian_qt RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND debian_qt MATCHES "^${Qt6_VERSION}")
        set(QELVAN_QT_SOURCE_VERSION "${debian_qt}")
    endif()
endif()
set(QELVAN_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/licenses-README.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/licenses/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/licenses/GPL-3.txt
               COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/LGPL-3.txt
               ${CMAKE_CURRENT_BINARY_DIR}/licenses/LGPL-3.txt COPYONLY)
if(EXISTS /usr/share/doc/qt6-base-dev/copyright)
    configure_file(/usr/share/doc/qt6-base-dev/copyright
                   ${CMAKE_CURRENT_BINARY_DIR}/licenses/Qt-copyright.txt COPYONLY)
endif()
if(EXISTS /usr/share/doc/mingw-w64-x86-64-dev/copyright)  # the C runtime and winpthreads
    configure_file(/usr/share/doc/mingw-w64-x86-64-dev/copyright
                   ${CMAKE_CURRENT_BINARY_DIR}/licenses/mingw-w64-copyright.txt COPYONLY)
endif()
file(GLOB QELVAN_LICENSE_FILES ${CMAKE_CURRENT_BINARY_DIR}/licenses/*)

add_custom_command(OUTPUT ${QELVAN_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QELVAN_ZIP_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QELVAN_ZIP_FOLDERS}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:qelvan> ${QELVAN_ZIP_DIR}/
    COMMAND ${CMAKE_STRIP} --strip-all ${QELVAN_ZIP_DIR}/qelvan.exe
    COMMAND ${QELVAN_COPY_TABLES}
    COMMAND ${QELVAN_COPY_ZHUYIN}
    COMMAND ${QELVAN_COPY_ZHUYIN_README}
    COMMAND ${QELVAN_COPY_JYUTPING}
    COMMAND ${QELVAN_COPY_JYUTPING_README}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${QELVAN_ZIP_DIR}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${QELVAN_LICENSE_FILES} ${QELVAN_ZIP_DIR}/licenses/
    COMMAND ${CMAKE_COMMAND} -E rm -f ${QELVAN_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${QELVAN_ZIP_STAGE}
            ${CMAKE_COMMAND} -E tar cf ${QELVAN_ZIP} --format=zip qelvan
    DEPENDS qelvan ${QELVAN_BUNDLED_TABLES} ${QELVAN_ZHUYIN_TABLES} ${QELVAN_JYUTPING_TABLES}
            ${QELVAN_LICENSE_FILES} ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/packaging/windows/tables-zhuyin-README.txt
            ${PROJECT_SOURCE_DIR}/packaging/windows/tables-jyutping-README.txt
    COMMENT "Packing qelvan-windows.zip"
    VERBATIM)
add_custom_target(qelvan_zip ALL DEPENDS ${QELVAN_ZIP})

# The installer, qelvan-windows-setup.exe beside the zip: the same folder, installed for the
# user by NSIS's makensis (Debian's nsis package), when it is there.
find_program(QELVAN_MAKENSIS makensis)
if(QELVAN_MAKENSIS)
    set(QELVAN_INSTALLER ${PROJECT_BINARY_DIR}/qelvan-windows-setup.exe)
    set(QELVAN_INSTALLER_FILE_LIST ${CMAKE_CURRENT_BINARY_DIR}/installer/files.nsh)
    set(QELVAN_INSTALLER_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/installer/LICENSE.txt)
    # The licence page shows a text file as it is: Windows' line ends.
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${QELVAN_INSTALLER_LICENSE} @ONLY
                   NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/qelvan.nsi.in
                   ${CMAKE_CURRENT_BINARY_DIR}/installer/qelvan.nsi @ONLY)
    add_custom_command(OUTPUT ${QELVAN_INSTALLER}
        COMMAND ${CMAKE_COMMAND} -DSTAGE=${QELVAN_ZIP_DIR} -DOUT=${QELVAN_INSTALLER_FILE_LIST}
                -P ${PROJECT_SOURCE_DIR}/cmake/nsis-file-list.cmake
        COMMAND ${QELVAN_MAKENSIS} -V2 -WX -NOCD ${CMAKE_CURRENT_BINARY_DIR}/installer/qelvan.nsi
        DEPENDS ${QELVAN_ZIP} ${QELVAN_ICON_FILE} ${QELVAN_INSTALLER_LICENSE}
                ${CMAKE_CURRENT_BINARY_DIR}/installer/qelvan.nsi
                ${PROJECT_SOURCE_DIR}/cmake/nsis-file-list.cmake
        COMMENT "Making qelvan-windows-setup.exe"
        VERBATIM)
    add_custom_target(qelvan_installer ALL DEPENDS ${QELVAN_INSTALLER})
    # The zip and the icon are made by their own targets first: a file made by a custom command
    # that another target also lists would otherwise be made by both at once in a parallel build.
    add_dependencies(qelvan_installer qelvan_zip)
else()
    message(STATUS "makensis not found (Debian's nsis package): no qelvan-windows-setup.exe")
endif()
