# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop icons, drawn from the hero's portrait. They are installed, not
# loaded by the game, so they live outside Material/ (in SORVELIN_ICON_DIR).
add_executable(graphgen_icons icons.cpp shapes.cpp swordsman.cpp)
target_link_libraries(graphgen_icons PRIVATE PkgConfig::GRAPHGEN_DEPS sorvelin_manifest
                                             tools_whole_file)

set(SORVELIN_ICON_SIZES 48 64 128 256)
set(GRAPHGEN_ICON_OUTPUTS)
foreach(size ${SORVELIN_ICON_SIZES})
  list(APPEND GRAPHGEN_ICON_OUTPUTS
       ${SORVELIN_ICON_DIR}/hicolor/${size}x${size}/apps/sorvelin.png)
endforeach()
add_custom_command(
  OUTPUT ${GRAPHGEN_ICON_OUTPUTS}
  COMMAND graphgen_icons ${SORVELIN_ICON_DIR}
  DEPENDS graphgen_icons
  COMMENT "Drawing the desktop icons"
  VERBATIM)
add_custom_target(material_icons ALL DEPENDS ${GRAPHGEN_ICON_OUTPUTS})
