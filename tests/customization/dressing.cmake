# Dressing and colouring, asset packs, the art checks and the gallery screenshots.
add_executable(dressing_tests
  ${CMAKE_CURRENT_LIST_DIR}/dressing_customizer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dressing_art_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dressing_pack_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dressing_gallery_test.cpp
)
target_link_libraries(dressing_tests PRIVATE dev_scenes customization backend engine GTest::gtest_main)
target_compile_definitions(dressing_tests PRIVATE HISTORIAS_ROOT="${HISTORIAS_ROOT}"
  DRESSING_ARTIFACTS="${CMAKE_CURRENT_BINARY_DIR}/dressing_artifacts")
gtest_discover_tests(dressing_tests)
