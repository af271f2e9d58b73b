# The widget kit's gallery: every widget in a real window at design size and at about 0.65,
# shown on a virtual display that the test starts itself and used through real X input events.
find_package(X11 REQUIRED)

add_executable(korbix_gallery
    ${CMAKE_CURRENT_LIST_DIR}/Gallery.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/TempHome.cpp)
target_include_directories(korbix_gallery PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(korbix_gallery PRIVATE korbix_engine X11::X11)
target_compile_options(korbix_gallery PRIVATE -Wno-deprecated-declarations)

add_test(NAME gallery
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_gallery.sh $<TARGET_FILE:korbix_gallery> ${CMAKE_CURRENT_BINARY_DIR}/gallery)
set_tests_properties(gallery PROPERTIES TIMEOUT 240)
