# The editor's pop-up menus as the framework shows them, in real windows on a virtual display
# that the test starts itself: a choice made with the keyboard, and menus left open when the
# host closes the editor.
korbix_add_screen_test(menu_screen korbix_menu_screen
    ${CMAKE_CURRENT_LIST_DIR}/MenuScreen.cpp "${CMAKE_CURRENT_LIST_DIR}/run_check.sh;90" 120)
