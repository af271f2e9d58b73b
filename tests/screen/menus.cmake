# The editor's pop-up menus as the framework shows them, in real windows on a virtual display
# that the test starts itself: a choice made with the keyboard, and menus left open when the
# host closes the editor.
find_package(X11 REQUIRED)

add_executable(korbix_menu_screen
    ${CMAKE_CURRENT_LIST_DIR}/MenuScreen.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/TempHome.cpp)
target_include_directories(korbix_menu_screen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(korbix_menu_screen PRIVATE korbix_engine X11::X11)
target_compile_options(korbix_menu_screen PRIVATE -Wno-deprecated-declarations)

add_test(NAME menu_screen
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_menu_screen.sh $<TARGET_FILE:korbix_menu_screen> ${CMAKE_CURRENT_BINARY_DIR}/menu_screen)
set_tests_properties(menu_screen PROPERTIES TIMEOUT 120)
