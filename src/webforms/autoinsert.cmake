# Auto-insert: the page scan and the posted-message check need no widget;
# the document access and the command itself need the browser.
add_library(quorvant_autoinsert STATIC
    PageScan.cpp PageScan.h
    PostedMessageCheck.cpp PostedMessageCheck.h
    EditorHtml.cpp EditorHtml.h
)
target_link_libraries(quorvant_autoinsert PUBLIC quorvant_settings quorvant_app Qt6::Core)

add_library(quorvant_autoinsert_ui STATIC
    PageDocument.cpp PageDocument.h
    AutoInsert.cpp AutoInsert.h
    EditorFill.cpp EditorFill.h
)
target_link_libraries(quorvant_autoinsert_ui PUBLIC
    quorvant_settings quorvant_autoinsert quorvant_ui_support Qt6::WebEngineWidgets)
