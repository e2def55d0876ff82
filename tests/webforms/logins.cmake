# Forums, logins and paste commands: real files in the test's data folder, a
# real key in its config folder, and the real browser on loopback pages.
quorvant_add_test(test_logins SOURCES test_logins.cpp LIBS quorvant_logins)
quorvant_add_test(test_forums_pane SOURCES test_forums_pane.cpp LIBS quorvant_logins_ui)
quorvant_add_test(test_paste SOURCES test_paste.cpp LIBS quorvant_logins_ui)
