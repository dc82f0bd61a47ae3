# The sound tests play through the real SDL2_mixer and libcdio devices as well.
target_link_libraries(test_sound PRIVATE orvex_platform_sdl)
