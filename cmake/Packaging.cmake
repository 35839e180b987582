# Installing the keyboard as a desktop program: the executable, the bundled table sets in a data
# folder, the icon, a desktop entry for each set that starts the keyboard in that folder (the
# tables are read from the working directory), the AppStream metainfo, the manual page and the
# IBus component. `cmake --install` does it; the Debian packages (debian/) split what it installs.
if(WIN32 OR CMAKE_CROSSCOMPILING)
    return()
endif()
include(GNUInstallDirs)
set(QELVAN_DATA_DIR ${CMAKE_INSTALL_DATADIR}/qelvan)
set(QELVAN_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${QELVAN_PACKAGING_DIR})

# The bundled table sets, each with the desktop entry that starts the keyboard in it. The Zhuyin
# and the Cantonese (Jyutping) sets join when their folders are in the source tree (the glob
# runs again at each build, so a folder that appears later is picked up).
set(QELVAN_TABLE_SETS tables)
set(QELVAN_DESKTOP_ID_tables io.github.qelvan.Qelvan)
set(QELVAN_DESKTOP_ID_tables-zhuyin io.github.qelvan.Qelvan.Zhuyin)
set(QELVAN_DESKTOP_ID_tables-jyutping io.github.qelvan.Qelvan.Jyutping)
foreach(optional_set tables-zhuyin tables-jyutping)
    file(GLOB folder LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${optional_set})
    if(folder)
        list(APPEND QELVAN_TABLE_SETS ${optional_set})
    endif()
endforeach()

# The icon, drawn by the program's own artwork code at build time: the sizes software centres
# and desktops ask for, and a scalable one.
find_package(Qt6 REQUIRED COMPONENTS Svg)
add_executable(qelvan_render_icon ${PROJECT_SOURCE_DIR}/packaging/render_icon.cpp)
target_link_libraries(qelvan_render_icon PRIVATE qelvan_core Qt6::Svg)
set(QELVAN_ICON_FILES)
set(QELVAN_RENDER_ICON ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:qelvan_render_icon>)
foreach(size 16 22 24 32 48 64 128 256 512)
    set(png ${QELVAN_PACKAGING_DIR}/icons/${size}x${size}/qelvan.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QELVAN_PACKAGING_DIR}/icons/${size}x${size}
        COMMAND ${QELVAN_RENDER_ICON} ${png} ${size}
        DEPENDS qelvan_render_icon
        COMMENT "Drawing the ${size} px icon"
        VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND QELVAN_ICON_FILES ${png})
endforeach()
set(QELVAN_ICON_SVG ${QELVAN_PACKAGING_DIR}/icons/scalable/qelvan.svg)
add_custom_command(OUTPUT ${QELVAN_ICON_SVG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QELVAN_PACKAGING_DIR}/icons/scalable
    COMMAND ${QELVAN_RENDER_ICON} ${QELVAN_ICON_SVG}
    DEPENDS qelvan_render_icon
    COMMENT "Drawing the scalable icon"
    VERBATIM)
install(FILES ${QELVAN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
add_custom_target(qelvan_icon ALL DEPENDS ${QELVAN_ICON_FILES} ${QELVAN_ICON_SVG})

# A desktop entry names the installed program and data folder, so it is written when the
# install runs, with the prefix of that install (/usr for the Debian packages, or --prefix).
set(QELVAN_LAUNCHABLES "")
foreach(table_set ${QELVAN_TABLE_SETS})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${table_set}/ DESTINATION ${QELVAN_DATA_DIR}/${table_set}
            FILES_MATCHING PATTERN "*.txt" PATTERN "NOTICE")
    set(id ${QELVAN_DESKTOP_ID_${table_set}})
    install(CODE "
        set(QELVAN_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qelvan\")
        set(QELVAN_TABLES \"\${CMAKE_INSTALL_PREFIX}/${QELVAN_DATA_DIR}/${table_set}\")
        configure_file(\"${PROJECT_SOURCE_DIR}/packaging/${id}.desktop.in\"
                       \"${QELVAN_PACKAGING_DIR}/${id}.desktop\" @ONLY)
    ")
    install(FILES ${QELVAN_PACKAGING_DIR}/${id}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    string(APPEND QELVAN_LAUNCHABLES
           "  <launchable type=\"desktop-id\">${id}.desktop</launchable>\n")
endforeach()

# The AppStream metainfo, launching the desktop entries installed beside it.
configure_file(${PROJECT_SOURCE_DIR}/packaging/io.github.qelvan.Qelvan.metainfo.xml.in
               ${QELVAN_PACKAGING_DIR}/io.github.qelvan.Qelvan.metainfo.xml @ONLY)
install(FILES ${QELVAN_PACKAGING_DIR}/io.github.qelvan.Qelvan.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page (dh_compress compresses it in the Debian package).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qelvan.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
