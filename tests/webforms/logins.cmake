# Forums, logins and paste commands: real files in the test's data folder, a
# real key in its config folder, and the real browser on loopback pages.
quorvant_add_test(test_logins SOURCES test_logins.cpp LIBS quorvant_logins)
quorvant_add_test(test_forums_pane SOURCES test_forums_pane.cpp LIBS quorvant_logins_ui)
quorvant_add_test(test_paste_target SOURCES test_paste_target.cpp LIBS quorvant_logins)
quorvant_add_test(test_paste SOURCES test_paste.cpp LIBS quorvant_logins_ui)

# The password key in a real GNOME keyring on a private bus, and with no
# keyring at all (the key file). The program is built once and run on both.
add_executable(test_password_keyring test_password_keyring.cpp)
target_link_libraries(test_password_keyring PRIVATE
    quorvant_settings quorvant_test_support Qt6::Test Qt6::DBus quorvant_logins_ui)
quorvant_add_private_bus_test(test_password_keyring keyring test_password_keyring)
quorvant_add_private_bus_test(test_password_no_keyring none test_password_keyring)
