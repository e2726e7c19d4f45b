# The store's tests build foreign SQLite files with the library itself.
target_link_libraries(test_engine_persist PRIVATE SQLite::SQLite3)

# The real executable starts on a damaged store.
add_test(NAME engine/persist/boot-damaged
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/engine/persist/BootWithDamagedStore.sh $<TARGET_FILE:miner>
          ${CMAKE_BINARY_DIR}/boot-damaged-data)
set_tests_properties(engine/persist/boot-damaged PROPERTIES TIMEOUT 300
  ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
