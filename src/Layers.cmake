# The layers of src/, lowest first. Code may include its own layer and the
# layers below it, never one above:
#   0  app                                   start-up, storage, settings
#   1  kit/widgets                           the widget kit
#   2  kit/browser, ui/skin                  the browser kit, the skin
#   3  formatting, messages, webforms, watch the features
#   4  ui/windows, ui/templates, ui/main     the windows
# Files directly in src/ (main.cpp) sit above all of them.
# Used by the build (each library's own include folder, the link check below)
# and by scripts/check_layers.cmake (the include check of the suite).
set(QUORVANT_LAYER_0 app)
set(QUORVANT_LAYER_1 kit/widgets)
set(QUORVANT_LAYER_2 kit/browser ui/skin)
set(QUORVANT_LAYER_3 formatting messages webforms watch)
set(QUORVANT_LAYER_4 ui/windows ui/templates ui/main)
set(QUORVANT_LAYER_TOP 5)

# quorvant_layer_of(<path below src/> <out>): the layer of a file or folder
# path, "-1" when it is in no layer's folder, QUORVANT_LAYER_TOP for a file
# directly in src/. <out>_FOLDER is the layer folder it belongs to.
function(quorvant_layer_of path out)
    set(found -1)
    set(found_folder "")
    foreach(layer RANGE 0 4)
        foreach(folder IN LISTS QUORVANT_LAYER_${layer})
            if(path STREQUAL folder OR path MATCHES "^${folder}/")
                set(found ${layer})
                set(found_folder ${folder})
            endif()
        endforeach()
    endforeach()
    if(found EQUAL -1 AND NOT path MATCHES "/")
        set(found ${QUORVANT_LAYER_TOP})
    endif()
    set(${out} ${found} PARENT_SCOPE)
    set(${out}_FOLDER "${found_folder}" PARENT_SCOPE)
endfunction()

# quorvant_library_folder(<target>): <target> is built from the folder of the
# calling CMakeLists.txt, a layer folder F of src/. It and whatever links it
# reach F's headers as "F/<File>.h" (and its generated headers, written below
# quorvant_generated_folder), and nothing else of src/: a header of a library
# one does not link is not found, so a wrong include fails to build.
function(quorvant_library_folder target)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    quorvant_layer_of("${folder}" layer)
    if(layer LESS 0 OR NOT layer_FOLDER STREQUAL folder)
        message(FATAL_ERROR "src/${folder} is in no layer: add it to src/Layers.cmake")
    endif()
    string(REPLACE "/" "_" tag "${folder}")
    # The root holds one entry, a link named like the folder, to the folder.
    set(root ${CMAKE_BINARY_DIR}/include/${tag})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set(scope INTERFACE)
    else()
        set(scope PUBLIC)
    endif()
    target_include_directories(${target} ${scope} ${root} ${CMAKE_BINARY_DIR}/generated/${tag})
    set_property(GLOBAL APPEND PROPERTY QUORVANT_LAYERED_LIBRARIES ${target})
    set_property(TARGET ${target} PROPERTY QUORVANT_LAYER ${layer})
    set_property(TARGET ${target} PROPERTY QUORVANT_FOLDER ${folder})
endfunction()

# quorvant_generated_folder(<out>): where the calling folder's generated
# headers go, so that they are included as "F/<File>.h" like its own.
function(quorvant_generated_folder out)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" tag "${folder}")
    set(${out} ${CMAKE_BINARY_DIR}/generated/${tag}/${folder} PARENT_SCOPE)
endfunction()

# quorvant_check_library_layers(): stops the configuration when a library
# links one of a higher layer (a kit library linking a feature, a feature
# linking a window), so each layer builds without those above it.
function(quorvant_check_library_layers)
    get_property(libraries GLOBAL PROPERTY QUORVANT_LAYERED_LIBRARIES)
    set(wrong "")
    foreach(target IN LISTS libraries)
        get_target_property(layer ${target} QUORVANT_LAYER)
        get_target_property(folder ${target} QUORVANT_FOLDER)
        get_target_property(linked ${target} LINK_LIBRARIES)
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        foreach(dependency IN LISTS linked interface)
            if(dependency AND TARGET ${dependency} AND dependency IN_LIST libraries)
                get_target_property(dependency_layer ${dependency} QUORVANT_LAYER)
                get_target_property(dependency_folder ${dependency} QUORVANT_FOLDER)
                if(dependency_layer GREATER layer)
                    string(APPEND wrong "\n  ${target} (src/${folder}) links ${dependency} (src/${dependency_folder}), a higher layer")
                endif()
            endif()
        endforeach()
    endforeach()
    if(wrong)
        message(FATAL_ERROR "Libraries link across the layers of src/Layers.cmake:${wrong}")
    endif()
endfunction()
