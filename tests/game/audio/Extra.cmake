# The sound tests write their own sound files with libsndfile.
if(TARGET test_game_audio)
  target_link_libraries(test_game_audio PRIVATE PkgConfig::SNDFILE)
endif()
