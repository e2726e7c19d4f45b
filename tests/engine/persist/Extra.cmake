# The store's tests build foreign SQLite files with the library itself.
target_link_libraries(test_engine_persist PRIVATE SQLite::SQLite3)
