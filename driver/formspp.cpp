/*
 * Decides once whether a display can be used, and shows messages in a modal box only when it can.
 */
#include "formspp.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <cstdlib>

int kelm_display_available()
{
    // -1 means not yet decided; the first answer is cached for every later call.
    static int state = -1;
    if (state >= 0)
        return state;
    const char* name = std::getenv("DISPLAY");
    if (fl_display) {
        state = 1;
    } else if (!name || !*name) {
        state = 0;
    } else {
        // Open the connection ourselves: the toolkit ends the process when it cannot.
        Display* d = XOpenDisplay(nullptr);
        if (d) {
            // The opened connection is handed to the toolkit, so its later windows use it.
            fl_open_display(d);
            state = 1;
        } else {
            state = 0;
        }
    }
    return state;
}

void fl_show_Smessages(const String& text)
{
    if (!kelm_display_available())
        return;
    fl_message("%s", text.c_str());
}
