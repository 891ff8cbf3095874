# EmbedAssets.cmake — the label pictures inside the program.
#
# Every assets/pictures/*.bmp becomes a byte array in one generated source file, with the
# table platform::common::embeddedResources naming each by its file name without ".bmp".
# The lookup ignores case, so "c_panel" and "Glimmerset" find c_panel.bmp and
# glimmerset.bmp. The BMP files are generated and committed: the target
# `regenerate_pictures` builds the generator and writes them again.

file(GLOB GLIMMERSET_PICTURE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/pictures/*.bmp)
set(GLIMMERSET_PICTURE_TABLE ${CMAKE_BINARY_DIR}/generated/embedded_pictures.cpp)

add_custom_command(
  OUTPUT ${GLIMMERSET_PICTURE_TABLE}
  COMMAND ${CMAKE_COMMAND} -DPICTURE_DIR=${CMAKE_SOURCE_DIR}/assets/pictures
          -DOUTPUT=${GLIMMERSET_PICTURE_TABLE} -P ${CMAKE_CURRENT_LIST_DIR}/EmbedPictures.cmake
  DEPENDS ${GLIMMERSET_PICTURE_FILES} ${CMAKE_CURRENT_LIST_DIR}/EmbedPictures.cmake
  COMMENT "Embedding the label pictures"
  VERBATIM)
add_library(glimmerset_assets STATIC ${GLIMMERSET_PICTURE_TABLE})
target_include_directories(glimmerset_assets PRIVATE ${CMAKE_SOURCE_DIR}/src)

# The picture and icon generators: host tools, built only on request (and not by a cross
# build, whose programs cannot run here).
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_executable(glimmerset_picture_generator EXCLUDE_FROM_ALL
  ${CMAKE_SOURCE_DIR}/assets/generator/generate_pictures.cpp
  ${CMAKE_SOURCE_DIR}/assets/generator/canvas.cpp)
add_custom_target(regenerate_pictures
  COMMAND glimmerset_picture_generator ${CMAKE_SOURCE_DIR}/assets/pictures
  COMMENT "Drawing the label pictures into assets/pictures"
  VERBATIM)

add_executable(glimmerset_icon_generator EXCLUDE_FROM_ALL
  ${CMAKE_SOURCE_DIR}/assets/generator/generate_icon.cpp
  ${CMAKE_SOURCE_DIR}/assets/generator/icon.cpp ${CMAKE_SOURCE_DIR}/src/platform/common/icon_glyph.cpp)
target_include_directories(glimmerset_icon_generator PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(glimmerset_icon_generator SYSTEM PRIVATE /usr/include/stb)
add_custom_target(regenerate_icon
  COMMAND glimmerset_icon_generator ${CMAKE_SOURCE_DIR}/assets/windows/glimmerset.ico
  COMMENT "Drawing the program's icon into assets/windows/glimmerset.ico"
  VERBATIM)

# The web app's icons, drawn at build time as the icon theme's are, into BUILD/web-icons/;
# tools/site builds this target and puts them into the site.
set(GLIMMERSET_WEB_ICONS "")
foreach(size 192 512)
  list(APPEND GLIMMERSET_WEB_ICONS ${CMAKE_BINARY_DIR}/web-icons/icon-${size}.png
                                   ${CMAKE_BINARY_DIR}/web-icons/icon-maskable-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${GLIMMERSET_WEB_ICONS}
  COMMAND glimmerset_icon_generator --web ${CMAKE_BINARY_DIR}/web-icons
  DEPENDS glimmerset_icon_generator
  COMMENT "Drawing the web app's icons"
  VERBATIM)
add_custom_target(glimmerset_web_icons DEPENDS ${GLIMMERSET_WEB_ICONS})
