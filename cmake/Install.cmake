# cmake --install: the program, its plug-in host and its tools under libexec/vorlane, the
# launcher as bin/vorlane, the read-only data in share/vorlane, the plug-in
# libraries under lib/vorlane/plugins, the desktop entry and the icons.
# The launcher keeps each player's state in their home (cmake/vorlane-launcher.sh.in).
include(GNUInstallDirs)
set(VORLANE_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/vorlane)
set(VORLANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/vorlane)
set(VORLANE_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/vorlane)
# hicolor/<size>/apps/vorlane.png, drawn by artgen, which touches the stamp after it.
set(VORLANE_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(VORLANE_ICON_STAMP ${CMAKE_BINARY_DIR}/tools/artgen/icons.stamp)

install(TARGETS vorlane vorlane-engine-host RUNTIME DESTINATION ${VORLANE_INSTALL_PROGRAMDIR})
install(DIRECTORY ${VORLANE_SHIPPED_DIR}/ DESTINATION ${VORLANE_INSTALL_DATADIR} PATTERN "*.so" EXCLUDE)
install(DIRECTORY ${VORLANE_SHIPPED_DIR}/plugins DESTINATION ${VORLANE_INSTALL_PLUGINDIR}
        FILES_MATCHING PATTERN "*.so")

# The launcher finds the install from its own place, so any prefix works.
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
           OUTPUT_VARIABLE VORLANE_BIN_TO_PREFIX)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vorlane-launcher.sh.in ${CMAKE_BINARY_DIR}/vorlane-launcher @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/vorlane-launcher DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME vorlane)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/vorlane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${VORLANE_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
