# The preference bench measures the old synchronous write with SQLite itself.
target_link_libraries(bench_PreferenceBench PRIVATE SQLite::SQLite3)
