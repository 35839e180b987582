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
# folder when it is started from Explorer.
file(GLOB QELVAN_BUNDLED_TABLES LIST_DIRECTORIES false CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/tables/*)
list(FILTER QELVAN_BUNDLED_TABLES EXCLUDE REGEX "/\\.[^/]*$")  # no .gitattributes and the like
set(QELVAN_ZIP ${PROJECT_BINARY_DIR}/qelvan-windows.zip)
set(QELVAN_ZIP_STAGE ${CMAKE_CURRENT_BINARY_DIR}/zip-stage)
set(QELVAN_COPY_TABLES ${CMAKE_COMMAND} -E true)
if(QELVAN_BUNDLED_TABLES)
    set(QELVAN_COPY_TABLES ${CMAKE_COMMAND} -E copy ${QELVAN_BUNDLED_TABLES} ${QELVAN_ZIP_STAGE}/qelvan/)
endif()
if(CMAKE_STRIP)
    set(QELVAN_STRIP_EXE ${CMAKE_STRIP} ${QELVAN_ZIP_STAGE}/qelvan/qelvan.exe)
else()
    set(QELVAN_STRIP_EXE ${CMAKE_COMMAND} -E true)
endif()
add_custom_command(OUTPUT ${QELVAN_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QELVAN_ZIP_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QELVAN_ZIP_STAGE}/qelvan
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:qelvan> ${QELVAN_ZIP_STAGE}/qelvan/
    COMMAND ${QELVAN_STRIP_EXE}
    COMMAND ${QELVAN_COPY_TABLES}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${QELVAN_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${QELVAN_ZIP_STAGE}
            ${CMAKE_COMMAND} -E tar cf ${QELVAN_ZIP} --format=zip qelvan
    DEPENDS qelvan ${QELVAN_BUNDLED_TABLES}
    COMMENT "Packing qelvan-windows.zip"
    VERBATIM)
add_custom_target(qelvan_zip ALL DEPENDS ${QELVAN_ZIP})
