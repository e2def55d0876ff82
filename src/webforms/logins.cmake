# Forums and logins: the posts2.txt file with protected passwords (no widgets),
# and the "Your Forums" tab and the paste commands on top of it.
add_library(quorvant_logins STATIC
    LoginFile.cpp LoginFile.h
    PasswordProtector.cpp PasswordProtector.h
    SecretServiceKey.cpp SecretServiceKey.h
    PasteTarget.cpp PasteTarget.h
)
target_link_libraries(quorvant_logins
    PUBLIC quorvant_settings quorvant_app Qt6::Core Qt6::Network
    PRIVATE PkgConfig::SODIUM Qt6::DBus Qt6Keychain::Qt6Keychain)

add_library(quorvant_logins_ui STATIC
    ForumsPane.cpp ForumsPane.h
    PasteCommands.cpp PasteCommands.h
)
target_link_libraries(quorvant_logins_ui
    PUBLIC quorvant_logins quorvant_autoinsert_ui quorvant_ui_support Qt6::Widgets Qt6::WebEngineWidgets)
