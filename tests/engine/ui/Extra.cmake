# The picture tests draw through Mesa's software GL, which keeps a few small
# allocations past exit; leak checks of the UI code itself run with the
# pictures filtered out (--gtest_filter=-*Picture*).
if(MINER_SANITIZE)
  set_property(TEST engine/ui APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:detect_leaks=0")
endif()
