# Runs one of the layer checks on the tree of fixture/, whose wrong includes
# and links are known, and requires that it fails and names exactly those:
#   cmake -DCHECK=includes|links -DSOURCE=<checkout> -DWORK=<scratch folder>
#         -DEXPECTED=<list> -P expect_wrong.cmake
# EXPECTED holds one line per wrong include or link, as the check prints it.
set(tree ${CMAKE_CURRENT_LIST_DIR}/fixture)
if(CHECK STREQUAL "includes")
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${SOURCE}/scripts/check_layers.cmake
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(pattern "(no layer|wrong include): [^\n]*")
elseif(CHECK STREQUAL "links")
    file(REMOVE_RECURSE ${WORK})
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${WORK}
                            -DQUORVANT_LAYERS=${SOURCE}/src/Layers.cmake
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(pattern "[a-z_]+ \\(src/[a-z/]+\\) links [a-z_]+ \\(src/[a-z/]+\\), a higher layer")
else()
    message(FATAL_ERROR "CHECK must be includes or links")
endif()

if(result EQUAL 0)
    message(FATAL_ERROR "The ${CHECK} check passed a tree with wrong ${CHECK}:\n${output}")
endif()
string(REGEX MATCHALL "${pattern}" found "${output}")
file(STRINGS ${EXPECTED} expected)
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found "${found}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "The ${CHECK} check named\n  ${found}\nbut the tree's wrong ${CHECK} are\n  ${expected}\n"
                        "Its whole output:\n${output}")
endif()
message("The ${CHECK} check failed on the tree's wrong ${CHECK}, and named just them")
