# The display tests build PNG streams by hand (zlib) and run the orvex-ogf tool.
target_link_libraries(test_display PRIVATE ZLIB::ZLIB)
add_dependencies(test_display orvex-ogf)
