# vox1_make_icon(OUTPUT SIZE)
#
# Adds the build step that draws the program's icon, SIZE x SIZE pixels, from
# the issue's picture into OUTPUT: a PNG file where OUTPUT ends in .png, the
# PNG file's bytes as text for a C++ array where it ends in .png.inc, the
# RGBA bytes as that text where it ends in any other .inc. OUTPUT is a
# generated file of the calling directory; a target there lists it as a
# source (or in a custom target) to have it made. A new picture redraws it.
#
#   include(${PROJECT_SOURCE_DIR}/tools/icongen/Icon.cmake)
#   vox1_make_icon(${CMAKE_CURRENT_BINARY_DIR}/favicon.png 32)

function(vox1_make_icon output size)
  if(NOT TARGET vox1_icongen OR NOT TARGET vox1_picture_bmp)
    message(FATAL_ERROR "vox1_make_icon: tools/ must be added first")
  endif()
  get_filename_component(dir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND vox1_icongen ${VOX1_PICTURE_BMP} ${size} ${output}
    DEPENDS vox1_icongen vox1_picture_bmp ${VOX1_PICTURE_BMP}
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
endfunction()
