#pragma once

// Include after the framework's headers: Xlib defines macros that clash with their names.
#include <X11/Xlib.h>
#include <iostream>

/** An X error handler that prints the error and carries on. Without one, the first X error
    ends the process: Xlib's default handler exits. */
inline int reportXError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::cerr << "x error: " << text << " (request " << (int) event->request_code << ")" << std::endl;
    return 0;
}
