# The whole editor, as the processor makes it, in a real window on a virtual display that the
# test starts itself, clicked with the real mouse at the smallest and the largest default size.
korbix_add_screen_test(editor_screen korbix_editor_screen
    ${CMAKE_CURRENT_LIST_DIR}/EditorScreen.cpp "${CMAKE_CURRENT_LIST_DIR}/run_check.sh;150" 180)
