# The browser edition: vox1.js and vox1.wasm (the picture as its last
# section), the same module compressed in vox1.inline.js for a folder opened
# from disk, beside the page's own files, the icons, the manifest and the
# service worker, each with precompressed .gz and .br copies, in
# VOX1_WEB_SITE: a folder any static file host can serve as it is, and one
# that runs opened from disk.
set(VOX1_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the browser edition's folder is written")

# The module, and beside the folder (in VOX1_WEB_SITE-issue) the same
# module with the format's reader in it, which reads an issue the page
# carries (vox1 --issue DIR --web OUT copies it in place of the first; the
# reader would take the plain edition over its size).
set(VOX1_WEB_ISSUE_MODULE ${VOX1_WEB_SITE}-issue)
find_program(VOX1_PYTHON NAMES python3 REQUIRED)
find_program(VOX1_BROTLI NAMES brotli REQUIRED)
set(site_tool ${CMAKE_CURRENT_LIST_DIR}/site.py)
include(${PROJECT_SOURCE_DIR}/tools/picturegen/AppendPicture.cmake)
function(vox1_web_module target folder)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/cli/web_main.cpp)
  target_link_libraries(${target} PRIVATE vox1_app vox1_frontend vox1_warnings)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder} OUTPUT_NAME vox1)
  # Every wait unwinds to the browser (ASYNCIFY); ProgramExit is a C++
  # exception, so exceptions stay on. The page gives the module its bytes
  # (fetched, or from vox1.inline.js) and writes them into the file system.
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH
    -sEXPORTED_RUNTIME_METHODS=FS
    -sFORCE_FILESYSTEM)
  vox1_append_picture(${target})
  # After the picture is on: the module's bytes, compressed, into vox1.inline.js.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VOX1_PYTHON} ${site_tool} bundle ${folder}/vox1.js ${folder}/vox1.wasm ${folder}/vox1.inline.js
    BYPRODUCTS ${folder}/vox1.wasm ${folder}/vox1.inline.js
    COMMENT "Writing ${folder}/vox1.inline.js"
    VERBATIM)
endfunction()
vox1_web_module(vox1 ${VOX1_WEB_SITE})
vox1_web_module(vox1_issue_module ${VOX1_WEB_ISSUE_MODULE})
target_compile_definitions(vox1_issue_module PRIVATE VOX1_OWN_ISSUE)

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
# The service worker: its version is a digest of everything above but the
# copy for disk, which a served page never loads.
set(module_files ${VOX1_WEB_SITE}/vox1.js ${VOX1_WEB_SITE}/vox1.wasm)
add_custom_command(
  OUTPUT ${VOX1_WEB_SITE}/sw.js
  COMMAND ${VOX1_PYTHON} ${site_tool} worker ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${VOX1_WEB_SITE}/sw.js
          ${page_outputs} ${module_files}
  DEPENDS vox1 ${page_outputs} ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${site_tool}
  COMMENT "Writing the service worker"
  VERBATIM)
# Last, the precompressed copies of what a server sends; not of the icons,
# which are compressed already.
set(served_files ${page_outputs} ${module_files} ${VOX1_WEB_SITE}/sw.js)
list(FILTER served_files EXCLUDE REGEX "\\.png$")
set(compressed_outputs)
foreach(file IN LISTS served_files)
  list(APPEND compressed_outputs ${file}.gz ${file}.br)
endforeach()
add_custom_command(
  OUTPUT ${compressed_outputs}
  COMMAND ${VOX1_PYTHON} ${site_tool} compress ${served_files}
  DEPENDS vox1 ${served_files} ${site_tool}
  COMMENT "Writing the precompressed copies"
  VERBATIM)
add_custom_target(vox1_web_page ALL DEPENDS vox1_issue_module ${page_outputs} ${VOX1_WEB_SITE}/sw.js ${compressed_outputs})
