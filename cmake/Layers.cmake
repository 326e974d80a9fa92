# Layers.cmake - what may use what, as one table, and the check of every
# target against it.
#
# Every library exports the whole source root as its include folder, so the
# compiler alone would let a presenter include a magazine header. Once all
# targets are known, vox1_check_layers() refuses:
#   - a link from a target to a target of a layer its own layer may not use;
#   - an #include (any spelling: `#  include`, "..." and <...>) in a file of a
#     layer's folder, or among a target's sources, of a layer that layer may
#     not use, or of a project folder that is in no layer;
#   - an #include of another folder whose libraries the target does not link,
#     directly or through what they pass on; this is per target, so a
#     library gets nothing from what the other libraries of its folder link;
#   - in a layer of build-time programs, an #include of anything below but
#     the header-only tables it names.
# Libraries, the window's module and executables are all checked; so is every
# C++ file of a folder in the table, whether or not a target builds it. A
# breach stops the configure step with the file, the include and the rule.
# Tests, benchmarks and fuzz targets use what they test and are not layered.

# ---- The table ---------------------------------------------------------------
#
# vox1_layer(NAME FOLDERS folder... [MAY layer...] [HEADERS header...]): the
# folders of a layer (each one alone: a subfolder is a layer of its own or in
# none) and the layers below it that it may link and include. HEADERS makes it
# a layer of build-time programs: they link nothing of the program and
# include only those headers from below.
#
# vox1_headers_only(TARGET...): a target that links no library of the
# program; it may include what its layer may, for declarations and constants
# only (the window's module reaches nothing of the program at run time).

set(_vox1_layers "")
set(_vox1_layer_folders "")
macro(vox1_layer name)
  cmake_parse_arguments(_vl "" "" "FOLDERS;MAY;HEADERS" ${ARGN})
  list(APPEND _vox1_layers ${name})
  set(_vox1_layer_may_${name} ${_vl_MAY})
  set(_vox1_layer_headers_${name} ${_vl_HEADERS})
  foreach(_vl_folder IN LISTS _vl_FOLDERS)
    set(_vox1_folder_layer_${_vl_folder} ${name})
    list(APPEND _vox1_layer_folders ${_vl_folder})
  endforeach()
endmacro()
set(_vox1_headers_only "")
macro(vox1_headers_only)
  list(APPEND _vox1_headers_only ${ARGN})
endmacro()

vox1_layer(base       FOLDERS base)
vox1_layer(platform   FOLDERS platform
                      MAY base)
vox1_layer(content    FOLDERS content content/format
                      MAY platform base)
vox1_layer(magazine   FOLDERS app menu reader effects picture
                      MAY content platform base)
vox1_layer(export     FOLDERS export
                      MAY magazine content platform base)
vox1_layer(core       FOLDERS frontend/core
                      MAY content platform base)
vox1_layer(presenters FOLDERS frontend/terminal frontend/window frontend/web
                      MAY core content platform base)
vox1_layer(headless   FOLDERS frontend/headless
                      MAY core content platform base)
vox1_layer(frontends  FOLDERS frontend
                      MAY presenters headless core content platform base)
vox1_layer(tools      FOLDERS tools tools/picturegen tools/icongen
                      HEADERS base/utf8.h platform/codepage.h content/layout.h content/picture_block.h)
# The content compiler reads the issue with the format's reader, as the
# program's --issue does, and emits it as C++.
vox1_layer(compiler   FOLDERS tools/contentc
                      MAY content platform base)
vox1_layer(cli        FOLDERS cli
                      MAY frontends presenters headless core export magazine content platform base)
vox1_headers_only(vox1-window)

# Folders whose targets use what they test or measure.
set(_vox1_unlayered tests bench fuzz)

# ---- The check ---------------------------------------------------------------

# The layer of a folder relative to the source root, or "" when it is in none.
function(_vox1_folder_layer folder out)
  if(DEFINED _vox1_folder_layer_${folder})
    set(${out} ${_vox1_folder_layer_${folder}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# All targets under `dir`, recursively, but imported ones and custom commands.
function(_vox1_targets dir out)
  get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  foreach(t IN LISTS here)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "UTILITY")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vox1_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The targets `target` links itself, usage requirements included
# ($<LINK_ONLY:...> and other generator expressions left out).
function(_vox1_direct_links target out)
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  set(found "")
  foreach(l IN LISTS links passed)
    if(TARGET "${l}")
      list(APPEND found ${l})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# What `target` may call: itself and every target it links, following what
# those pass on.
function(_vox1_link_closure target out)
  _vox1_direct_links(${target} todo)
  set(seen ${target})
  while(todo)
    list(POP_FRONT todo next)
    if(next IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${next})
    get_target_property(passed ${next} INTERFACE_LINK_LIBRARIES)
    foreach(p IN LISTS passed)
      if(TARGET "${p}")
        list(APPEND todo ${p})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The project folder (relative to the root) and file an #include in `file`
# names, or "" for one outside the project (the system's, a library's).
function(_vox1_included file path folder_out shown_out)
  get_filename_component(here ${file} DIRECTORY)
  set(${folder_out} "" PARENT_SCOPE)
  set(${shown_out} "" PARENT_SCOPE)
  if(EXISTS ${here}/${path} AND NOT IS_DIRECTORY ${here}/${path})
    get_filename_component(target ${here}/${path} ABSOLUTE)
  elseif(EXISTS ${PROJECT_SOURCE_DIR}/${path} AND NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${path})
    get_filename_component(target ${PROJECT_SOURCE_DIR}/${path} ABSOLUTE)
  else()
    # Not (yet) a file: a project folder all the same when it is a layer's.
    get_filename_component(dir ${path} DIRECTORY)
    if(dir AND DEFINED _vox1_folder_layer_${dir})
      set(${folder_out} ${dir} PARENT_SCOPE)
      set(${shown_out} ${path} PARENT_SCOPE)
    endif()
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${target})
  if(rel MATCHES "^\\.\\./" OR target MATCHES "^${PROJECT_BINARY_DIR}/")
    return()
  endif()
  get_filename_component(dir ${rel} DIRECTORY)
  if(dir STREQUAL "")
    set(dir ".")
  endif()
  set(${folder_out} ${dir} PARENT_SCOPE)
  set(${shown_out} ${rel} PARENT_SCOPE)
endfunction()

# The project's #includes of `file` as "LINE|FOLDER|PATH" entries.
function(_vox1_file_includes file out)
  set(found "")
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" path "${line}")
    _vox1_included(${file} ${path} folder shown)
    if(folder)
      string(REGEX REPLACE "[ \t]*//.*" "" line "${line}")
      string(STRIP "${line}" line)
      list(APPEND found "${line}|${folder}|${shown}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether `layer` may use `other`: itself, or a layer its row names.
function(_vox1_may layer other out)
  if(layer STREQUAL other OR other IN_LIST _vox1_layer_may_${layer})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(_vox1_rule layer out)
  if(_vox1_layer_headers_${layer})
    list(JOIN _vox1_layer_headers_${layer} ", " text)
    set(${out} "${layer} may include only ${text} from below" PARENT_SCOPE)
  elseif(_vox1_layer_may_${layer})
    list(JOIN _vox1_layer_may_${layer} ", " text)
    set(${out} "${layer} may use only ${text}" PARENT_SCOPE)
  else()
    set(${out} "${layer} may use no other layer" PARENT_SCOPE)
  endif()
endfunction()

# Breaches of the table by `file`, whose includes are those of `layer`.
function(_vox1_check_file_table file layer out)
  set(found "")
  file(RELATIVE_PATH shown_file ${PROJECT_SOURCE_DIR} ${file})
  _vox1_file_includes(${file} includes)
  foreach(entry IN LISTS includes)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 line)
    list(GET parts 1 folder)
    list(GET parts 2 path)
    _vox1_folder_layer(${folder} used)
    if(used STREQUAL "")
      if(NOT folder MATCHES "^(tests|bench|fuzz)(/|$)" OR layer STREQUAL "")
        list(APPEND found "${shown_file}: ${line}: ${folder}/ is in no layer of cmake/Layers.cmake")
      else()
        list(APPEND found "${shown_file}: ${line}: ${layer} may not include ${folder}/")
      endif()
      continue()
    endif()
    if(used STREQUAL layer)
      continue()
    endif()
    if(_vox1_layer_headers_${layer})
      if(path IN_LIST _vox1_layer_headers_${layer})
        continue()
      endif()
    else()
      _vox1_may(${layer} ${used} ok)
      if(ok)
        continue()
      endif()
    endif()
    _vox1_rule(${layer} rule)
    list(APPEND found "${shown_file}: ${line}: ${folder}/ is ${used}, and ${rule}")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(vox1_check_layers)
  _vox1_targets(${PROJECT_SOURCE_DIR} targets)
  # The libraries (any that can be linked) of each folder, and each target's layer.
  foreach(t IN LISTS targets)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    if(folder STREQUAL "")
      set(folder ".")
    endif()
    set(_target_folder_${t} ${folder})
    _vox1_folder_layer(${folder} layer)
    set(_target_layer_${t} "${layer}")
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$")
      list(APPEND _folder_libraries_${folder} ${t})
    endif()
  endforeach()

  set(breaches "")
  # Every C++ file of a layer's folder, against the table.
  foreach(folder IN LISTS _vox1_layer_folders)
    file(GLOB files ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.hpp
         ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.cc ${PROJECT_SOURCE_DIR}/${folder}/*.inc)
    foreach(file IN LISTS files)
      _vox1_check_file_table(${file} ${_vox1_folder_layer_${folder}} found)
      list(APPEND breaches ${found})
    endforeach()
  endforeach()

  foreach(t IN LISTS targets)
    set(folder ${_target_folder_${t}})
    set(layer "${_target_layer_${t}}")
    if(folder STREQUAL "." OR folder MATCHES "^(tests|bench|fuzz)(/|$)")
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    if(layer STREQUAL "")
      list(APPEND breaches "${t} (${folder}/CMakeLists.txt): ${folder}/ is in no layer of cmake/Layers.cmake")
      continue()
    endif()
    set(headers_only FALSE)
    if(t IN_LIST _vox1_headers_only OR _vox1_layer_headers_${layer})
      set(headers_only TRUE)
    endif()

    # Its links, against the table.
    _vox1_direct_links(${t} links)
    foreach(l IN LISTS links)
      set(used "${_target_layer_${l}}")
      if(used STREQUAL "")
        continue()   # the warnings, or a library from outside
      endif()
      if(headers_only)
        list(APPEND breaches "${t} (${folder}/CMakeLists.txt) links ${l}, but it may link no library of the program")
        continue()
      endif()
      _vox1_may(${layer} ${used} ok)
      if(NOT ok)
        _vox1_rule(${layer} rule)
        list(APPEND breaches "${t} (${folder}/CMakeLists.txt) links ${l}, which is ${used}, and ${rule}")
      endif()
    endforeach()

    # Its sources, wherever they are, against its layer; and with the
    # headers of its folders, against what it links.
    get_target_property(sources ${t} SOURCES)
    if(NOT sources)
      set(sources "")
    endif()
    set(files "")
    foreach(src IN LISTS sources)
      if(src MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${src})
        set(src ${PROJECT_SOURCE_DIR}/${folder}/${src})
      endif()
      if(NOT EXISTS ${src} OR src MATCHES "^${PROJECT_BINARY_DIR}/")
        continue()
      endif()
      list(APPEND files ${src})
      get_filename_component(src_dir ${src} DIRECTORY)
      file(GLOB headers ${src_dir}/*.h)
      list(APPEND files ${headers})
    endforeach()
    list(REMOVE_DUPLICATES files)
    if(NOT headers_only)
      _vox1_link_closure(${t} closure)
    endif()
    foreach(file IN LISTS files)
      _vox1_check_file_table(${file} ${layer} found)
      list(APPEND breaches ${found})
      if(headers_only)
        continue()
      endif()
      get_filename_component(file_dir ${file} DIRECTORY)
      file(RELATIVE_PATH file_folder ${PROJECT_SOURCE_DIR} ${file_dir})
      file(RELATIVE_PATH shown_file ${PROJECT_SOURCE_DIR} ${file})
      _vox1_file_includes(${file} includes)
      foreach(entry IN LISTS includes)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 line)
        list(GET parts 1 used_folder)
        if(used_folder STREQUAL file_folder OR NOT _folder_libraries_${used_folder})
          continue()
        endif()
        set(linked FALSE)
        foreach(owner IN LISTS _folder_libraries_${used_folder})
          if(owner IN_LIST closure)
            set(linked TRUE)
          endif()
        endforeach()
        if(NOT linked)
          list(JOIN _folder_libraries_${used_folder} ", " owners)
          list(APPEND breaches "${shown_file}: ${line}: built into ${t}, which links none of ${owners}")
        endif()
      endforeach()
    endforeach()
  endforeach()

  # One line each (indented, so CMake does not wrap it).
  list(REMOVE_DUPLICATES breaches)
  if(breaches)
    list(JOIN breaches "\n  layers: " text)
    message(SEND_ERROR "The table of cmake/Layers.cmake is broken:\n  layers: ${text}")
  endif()
endfunction()
