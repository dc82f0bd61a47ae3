# The screens' tests share the display tests' picture helpers (which build PNG streams with zlib).
target_sources(test_screens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/display/displaytest.cpp)
target_link_libraries(test_screens PRIVATE ZLIB::ZLIB)
