# The browser edition: vox1.js (the module's WebAssembly inside it, the
# picture as its last section) beside the page's own files, the icons, the
# manifest and the service worker, in VOX1_WEB_SITE: a folder any static
# file host can serve as it is, and one that runs opened from disk.
set(VOX1_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the browser edition's folder is written")

add_executable(vox1 ${PROJECT_SOURCE_DIR}/cli/web_main.cpp)
target_link_libraries(vox1 PRIVATE vox1_app vox1_frontend vox1_warnings)
set_target_properties(vox1 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VOX1_WEB_SITE})
# Every wait unwinds to the browser (ASYNCIFY); ProgramExit is a C++
# exception, so exceptions stay on. The page gives the module its bytes
# (they travel inside vox1.js) and writes them into the file system.
target_link_options(vox1 PRIVATE
  -sENVIRONMENT=web
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sEXPORTED_RUNTIME_METHODS=FS
  -sFORCE_FILESYSTEM)

include(${PROJECT_SOURCE_DIR}/tools/picturegen/AppendPicture.cmake)
vox1_append_picture(vox1)
# After the picture is on: the module's bytes into vox1.js.
find_program(VOX1_PYTHON NAMES python3 REQUIRED)
set(site_tool ${CMAKE_CURRENT_LIST_DIR}/site.py)
add_custom_command(TARGET vox1 POST_BUILD
  COMMAND ${VOX1_PYTHON} ${site_tool} bundle ${VOX1_WEB_SITE}/vox1.js ${VOX1_WEB_SITE}/vox1.wasm
  COMMENT "Putting the module into vox1.js"
  VERBATIM)

set(page_files index.html edition.js page.js page.css manifest.webmanifest)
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
vox1_make_icon(${VOX1_WEB_SITE}/icon-192.png 192)
vox1_make_icon(${VOX1_WEB_SITE}/icon-512.png 512)
list(APPEND page_outputs ${VOX1_WEB_SITE}/favicon.png ${VOX1_WEB_SITE}/icon-192.png ${VOX1_WEB_SITE}/icon-512.png)
# The service worker last: its version is a digest of everything above.
add_custom_command(
  OUTPUT ${VOX1_WEB_SITE}/sw.js
  COMMAND ${VOX1_PYTHON} ${site_tool} worker ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${VOX1_WEB_SITE}/sw.js
          ${page_outputs} ${VOX1_WEB_SITE}/vox1.js
  DEPENDS vox1 ${page_outputs} ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${site_tool}
  COMMENT "Writing the service worker"
  VERBATIM)
add_custom_target(vox1_web_page ALL DEPENDS ${page_outputs} ${VOX1_WEB_SITE}/sw.js)
