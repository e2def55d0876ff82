# Page scan and auto-insert benchmark: run by hand, never by CTest (the
# command is at the top of bench_page_scan.cpp).
add_executable(bench_page_scan bench_page_scan.cpp)
target_link_libraries(bench_page_scan PRIVATE quorvant_settings quorvant_autoinsert_ui)
