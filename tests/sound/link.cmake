# The sound tests play through the real SDL2_mixer and libcdio devices as well.
target_link_libraries(test_sound PRIVATE orvex_platform_sdl)
# Tests that play or show in real time take turns, so they never starve one another of the CPU.
set(TEST_PROPERTIES RESOURCE_LOCK real_time)
