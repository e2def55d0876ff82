# Checks that no file of src/ includes a header of a layer above its own (the
# layers are listed in src/Layers.cmake): the kit uses no feature, a feature
# no window. Run by the suite (ctest -L layers), or by hand:
#   cmake -P scripts/check_layers.cmake                  this checkout
#   cmake -DROOT=<tree> -P scripts/check_layers.cmake    <tree>/src
# Prints one line per wrong include (and per file in no layer's folder) and
# fails when there is any.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../src/Layers.cmake)

if(NOT ROOT)
    get_filename_component(ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()
set(src ${ROOT}/src)
if(NOT IS_DIRECTORY ${src})
    message(FATAL_ERROR "${ROOT} has no src/ folder")
endif()

file(GLOB_RECURSE files RELATIVE ${src} ${src}/*.h ${src}/*.cpp ${src}/*.h.in)
list(SORT files)
set(problems 0)
foreach(file IN LISTS files)
    quorvant_layer_of("${file}" layer)
    if(layer LESS 0)
        message("no layer: src/${file}")
        math(EXPR problems "${problems} + 1")
        continue()
    endif()
    get_filename_component(dir "${file}" DIRECTORY)
    file(STRINGS ${src}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "include[ \t]*([<\"])([^>\"]+)" matched "${line}")
        set(quote "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        # Where the compiler finds it: a quoted name beside the including
        # file first, else through the include folders, which are named like
        # the folders of src/ (generated headers too).
        if(quote STREQUAL "\"" AND EXISTS "${src}/${dir}/${name}")
            get_filename_component(included "${src}/${dir}/${name}" ABSOLUTE)
            file(RELATIVE_PATH included ${src} "${included}")
            if(included MATCHES "^\\.\\./")
                continue() # outside src/
            endif()
        else()
            set(included "${name}")
            quorvant_layer_of("${included}" named)
            if(named_FOLDER STREQUAL "")
                continue() # Qt, the system, moc output
            endif()
        endif()
        quorvant_layer_of("${included}" included_layer)
        if(included_layer GREATER layer)
            message("wrong include: src/${file} includes src/${included}")
            math(EXPR problems "${problems} + 1")
        endif()
    endforeach()
endforeach()

if(problems GREATER 0)
    message(FATAL_ERROR "${problems} include(s) against the layers of src/Layers.cmake")
endif()
list(LENGTH files checked)
message("${checked} files of ${src} keep to their layers")
