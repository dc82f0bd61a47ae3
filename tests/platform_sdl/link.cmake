# The SDL backend and SDL itself, for pushing events and reading the window back.
target_link_libraries(test_platform_sdl PRIVATE orvex_platform_sdl PkgConfig::SDL2)
# Tests that play or show in real time take turns, so they never starve one another of the CPU.
set(TEST_PROPERTIES RESOURCE_LOCK real_time)
