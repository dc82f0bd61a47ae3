# The SDL backend and SDL itself, for pushing events and reading the window back.
target_link_libraries(test_platform_sdl PRIVATE orvex_platform_sdl PkgConfig::SDL2)
