// The modal message box through which every error and warning of a run is shown.
#ifndef KELM_FORMSPP_H
#define KELM_FORMSPP_H

#include "Stringpp.h"

// Shows text verbatim in a modal box and returns when the user closes it.
// Without a usable display it shows nothing and returns at once, so that
// such a run never blocks; callers also write the text to standard error,
// and show nothing in batch mode (-batch, or KELM_BATCH in the environment
// of a command-line run).
void fl_show_Smessages(const String& text);

// 1 when a graphical display can be opened (DISPLAY set and reachable).
int kelm_display_available();

#endif
