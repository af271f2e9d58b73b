# The widget kit's gallery: every widget in a real window at design size and at about 0.65,
# shown on a virtual display that the test starts itself and used through real X input events.
korbix_add_screen_test(gallery korbix_gallery
    ${CMAKE_CURRENT_LIST_DIR}/Gallery.cpp ${CMAKE_CURRENT_LIST_DIR}/run_gallery.sh 240)
