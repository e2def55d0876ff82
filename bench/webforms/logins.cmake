# Saving and loading 1,000 forums with protected passwords (run by hand).
add_executable(bench_logins bench_logins.cpp)
target_link_libraries(bench_logins PRIVATE quorvant_settings quorvant_logins_ui)
