# The browser edition: vox1.js and vox1.wasm (the picture as its last
# section) beside the page's own files, in VOX1_WEB_SITE, a folder any
# static file host can serve as it is.
set(VOX1_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the browser edition's folder is written")

add_executable(vox1 ${PROJECT_SOURCE_DIR}/app/web_main.cpp)
target_link_libraries(vox1 PRIVATE vox1_app vox1_frontend vox1_warnings)
set_target_properties(vox1 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VOX1_WEB_SITE})
# Every wait unwinds to the browser (ASYNCIFY); ProgramExit is a C++
# exception, so exceptions stay on. The page gives the module its bytes
# (so it needs no second download) and writes them into the file system.
target_link_options(vox1 PRIVATE
  -sENVIRONMENT=web
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sEXPORTED_RUNTIME_METHODS=FS
  -sFORCE_FILESYSTEM)

include(${PROJECT_SOURCE_DIR}/tools/picturegen/AppendPicture.cmake)
vox1_append_picture(vox1)

set(page_files index.html edition.js page.js page.css)
set(page_outputs)
foreach(file IN LISTS page_files)
  add_custom_command(
    OUTPUT ${VOX1_WEB_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${file} ${VOX1_WEB_SITE}/${file}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${file}
    VERBATIM)
  list(APPEND page_outputs ${VOX1_WEB_SITE}/${file})
endforeach()
# The program's own icon, as the window and the desktop show it.
include(${PROJECT_SOURCE_DIR}/tools/icongen/Icon.cmake)
vox1_make_icon(${VOX1_WEB_SITE}/favicon.png 32)
list(APPEND page_outputs ${VOX1_WEB_SITE}/favicon.png)
add_custom_target(vox1_web_page ALL DEPENDS ${page_outputs})
