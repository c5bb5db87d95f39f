# The engine, platform-interface and scene suites: nothing in them needs more than the standard
# library, so they build for every host and the windows preset runs them under Wine.
# FLIGHT_SUITE_PROPERTIES, where set, adds "PROPERTIES ..." to each discovered test.
add_executable(engine_tests
    ${CMAKE_CURRENT_LIST_DIR}/engine/sine_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/noise_source_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/texture_block_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/plane_renderer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/camera_steering_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/run_scene_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/render_paths_test.cpp)
flight_target_headers(engine_tests PRIVATE tests/engine)
target_link_libraries(engine_tests PRIVATE flight_program_list flight_platform_scripted
    flight_warnings GTest::gtest_main)
gtest_discover_tests(engine_tests DISCOVERY_TIMEOUT 60 ${FLIGHT_SUITE_PROPERTIES})

# The platform interface's own rules, which every platform shares.
add_executable(platform_tests ${CMAKE_CURRENT_LIST_DIR}/platform/palette_test.cpp)
target_link_libraries(platform_tests PRIVATE flight_platform_interface flight_warnings
    GTest::gtest_main)
gtest_discover_tests(platform_tests DISCOVERY_TIMEOUT 60 ${FLIGHT_SUITE_PROPERTIES})

add_executable(scene_tests
    ${CMAKE_CURRENT_LIST_DIR}/scenes/checkerfly_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenes/plasmafly_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scenes/mazewalk_test.cpp)
flight_target_headers(scene_tests PRIVATE tests/scenes)
target_link_libraries(scene_tests PRIVATE flight_scenes flight_platform_scripted flight_warnings
    GTest::gtest_main)
gtest_discover_tests(scene_tests DISCOVERY_TIMEOUT 60 ${FLIGHT_SUITE_PROPERTIES})
