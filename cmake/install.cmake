# SPDX-License-Identifier: GPL-3.0-or-later
# Where `cmake --install` puts the game, laid out as Debian lays out games:
# the program in games/, its data in share/games/sorvelin, and the menu
# entry, icons, AppStream data, man page and documents where desktops, the
# software centres and man look for them.
set(SORVELIN_INSTALL_BINDIR games CACHE STRING "Program folder, under the prefix")
set(SORVELIN_INSTALL_DATADIR share/games/sorvelin
    CACHE STRING "Material's parent folder, under the prefix")
set(SORVELIN_APP_ID org.sorvelin.Sorvelin)
# The software centres show these pictures; they must be reachable on the web.
set(SORVELIN_SCREENSHOT_URL https://sorvelin.org/screenshots
    CACHE STRING "Web folder holding title.png, march.png, boss.png, ending.png")
set(SORVELIN_RELEASE_DATE 2026-12-18)

# The installed game finds its Material here whatever the working folder.
if(IS_ABSOLUTE ${SORVELIN_INSTALL_DATADIR})
  set(SORVELIN_DATA_DIR ${SORVELIN_INSTALL_DATADIR})
else()
  set(SORVELIN_DATA_DIR ${CMAKE_INSTALL_PREFIX}/${SORVELIN_INSTALL_DATADIR})
endif()
target_compile_definitions(sorvelin_harness PRIVATE
                           SORVELIN_DATA_DIR="${SORVELIN_DATA_DIR}")

set(SORVELIN_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
configure_file(${SORVELIN_PACKAGING}/sorvelin.6.in
               ${CMAKE_BINARY_DIR}/packaging/sorvelin.6 @ONLY)
configure_file(${SORVELIN_PACKAGING}/metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${SORVELIN_APP_ID}.metainfo.xml
               @ONLY)

install(TARGETS sorvelin RUNTIME DESTINATION ${SORVELIN_INSTALL_BINDIR})
# A build that makes no Material of its own has none to install.
if(SORVELIN_MATERIAL)
  # Hidden files (stamps of older builds) only ever told a build what was
  # up to date.
  install(DIRECTORY ${SORVELIN_RUN_DIR}/Material
          DESTINATION ${SORVELIN_INSTALL_DATADIR}
          REGEX "/\\.[^/]*$" EXCLUDE)
  install(DIRECTORY ${SORVELIN_ICON_DIR}/hicolor DESTINATION share/icons
          FILES_MATCHING PATTERN "*.png")
endif()
install(FILES ${SORVELIN_PACKAGING}/sorvelin.desktop
        DESTINATION share/applications RENAME ${SORVELIN_APP_ID}.desktop)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${SORVELIN_APP_ID}.metainfo.xml
        DESTINATION share/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/packaging/sorvelin.6
        DESTINATION share/man/man6)
install(FILES ${SORVELIN_PACKAGING}/copyright ${SORVELIN_PACKAGING}/changelog
        DESTINATION share/doc/sorvelin)
