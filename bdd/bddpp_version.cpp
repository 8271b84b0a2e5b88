// The engine's version, alone in its file so that a program may still
// provide its own definition without a clash at link time.
#include "bddpp.h"

String Bdd_version()
{
    return "4.8";
}
