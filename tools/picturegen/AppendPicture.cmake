# vox1_append_picture(target)
#
# Makes the picture the last 65,078 bytes of target's file: after every link
# of target, the POST_BUILD step appends ${VOX1_PICTURE_BMP} to it (the link
# writes a fresh file, so this happens once per build). A new picture makes
# target relink, so the executable never carries a stale one. In the
# browser edition the picture goes into the target's vox1.wasm instead, as
# its last section (the file still ends with the picture's bytes). Installing the
# target copies the file as it is; do not install it with --strip, which
# would cut the picture off.
#
#   include(${PROJECT_SOURCE_DIR}/tools/picturegen/AppendPicture.cmake)
#   vox1_append_picture(vox1)

function(vox1_append_picture target)
  if(NOT TARGET vox1_picture_bmp OR NOT TARGET vox1_append)
    message(FATAL_ERROR "vox1_append_picture: tools/picturegen must be added before ${target}")
  endif()
  add_dependencies(${target} vox1_picture_bmp vox1_append)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VOX1_PICTURE_BMP})
  if(EMSCRIPTEN)
    set(into --wasm $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.wasm)
  else()
    set(into $<TARGET_FILE:${target}>)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND vox1_append ${into} ${VOX1_PICTURE_BMP}
    COMMENT "Appending the picture to ${target}"
    VERBATIM)
endfunction()
