# SPDX-License-Identifier: GPL-3.0-or-later
# Where `cmake --install` puts the game, laid out as Debian lays out games:
# the program in games/, its data in share/games/sorvelin, and the menu
# entry, icons, AppStream data, man page and documents where desktops, the
# software centres and man look for them.
set(SORVELIN_INSTALL_BINDIR games CACHE STRING "Program folder, under the prefix")
set(SORVELIN_INSTALL_DATADIR share/games/sorvelin
    CACHE STRING "Material's parent folder, under the prefix")
set(SORVELIN_APP_ID org.sorvelin.Sorvelin)
set(SORVELIN_RELEASE_DATE 2026-12-19)

# The installed game finds its Material here whatever the working folder;
# a program in the install's program folder looks nowhere else first.
foreach(kind DATA BIN)
  if(IS_ABSOLUTE ${SORVELIN_INSTALL_${kind}DIR})
    set(SORVELIN_${kind}_DIR ${SORVELIN_INSTALL_${kind}DIR})
  else()
    set(SORVELIN_${kind}_DIR
        ${CMAKE_INSTALL_PREFIX}/${SORVELIN_INSTALL_${kind}DIR})
  endif()
endforeach()
set(SORVELIN_DOC_DIR ${CMAKE_INSTALL_PREFIX}/share/doc/sorvelin)
target_compile_definitions(sorvelin_harness PRIVATE
                           SORVELIN_DATA_DIR="${SORVELIN_DATA_DIR}"
                           SORVELIN_BIN_DIR="${SORVELIN_BIN_DIR}"
                           SORVELIN_DOC_DIR="${SORVELIN_DOC_DIR}")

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
# The Debian package installs its own copyright and changelogs (debian/).
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright
              ${SORVELIN_PACKAGING}/changelog ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION share/doc/sorvelin)
