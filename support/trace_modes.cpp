/*
 * Defines two global int trace settings, both starting at zero.
 */
#include "trace_modes.h"

int show_mode = 0;
int explain_mode = 0;
