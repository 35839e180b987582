# Installing the keyboard as a desktop program: the executable, the bundled tables in a data
# folder, the icon and a desktop entry that starts the keyboard in that folder (the tables are
# read from the working directory). `cmake --install` does it; `cpack -G DEB` in the build
# folder makes the Debian package.
if(WIN32 OR CMAKE_CROSSCOMPILING)
    return()
endif()
include(GNUInstallDirs)
set(QELVAN_TABLES_DIR ${CMAKE_INSTALL_DATADIR}/qelvan/tables)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/tables/ DESTINATION ${QELVAN_TABLES_DIR}
        FILES_MATCHING PATTERN "*.txt" PATTERN "NOTICE")

# The icon, drawn by the program's own artwork code at build time.
add_executable(qelvan_render_icon ${PROJECT_SOURCE_DIR}/packaging/render_icon.cpp)
target_link_libraries(qelvan_render_icon PRIVATE qelvan_core)
set(QELVAN_ICON_PNG ${PROJECT_BINARY_DIR}/packaging/qelvan.png)
add_custom_command(OUTPUT ${QELVAN_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:qelvan_render_icon> ${QELVAN_ICON_PNG} 32
    DEPENDS qelvan_render_icon
    COMMENT "Drawing the icon"
    VERBATIM)
add_custom_target(qelvan_icon ALL DEPENDS ${QELVAN_ICON_PNG})
install(FILES ${QELVAN_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# The desktop entry names the installed program and data folder, so it is written when the
# install runs, with the prefix of that install (cpack's /usr, or --prefix).
set(QELVAN_DESKTOP_FILE ${PROJECT_BINARY_DIR}/packaging/qelvan.desktop)
install(CODE "
    set(QELVAN_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qelvan\")
    set(QELVAN_TABLES \"\${CMAKE_INSTALL_PREFIX}/${QELVAN_TABLES_DIR}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/qelvan.desktop.in\"
                   \"${QELVAN_DESKTOP_FILE}\" @ONLY)
")
install(FILES ${QELVAN_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The Debian package. Its library dependencies come from dpkg-shlibdeps (Debian's Qt keeps its
# X11 platform plugin in libqt6gui6); the Traditional Chinese font is found at run time, so it
# is named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelvan)
set(CPACK_PACKAGE_VENDOR "Qelvan developers")
set(CPACK_PACKAGE_CONTACT "Qelvan developers <qelvan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "floating on-screen keyboard for typing Traditional Chinese with the mouse")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
 Qelvan is a small always-on-top keyboard window. Point at one of its 121 group
 keys and a grid shows the group's characters; click one and it is typed into
 the application you were working in, and the grid offers the phrases that
 begin with it. A composition board collects longer text before sending it.
 The bundled tables (Big5) are in /usr/share/qelvan/tables.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming")
set(CPACK_STRIP_FILES ON)
include(CPack)
