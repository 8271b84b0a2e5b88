#include "Bddexpression.h"

// Alone in its file so that a program defining its own version string does
// not pull it in.
String Bddexpression_version()
{
    return "25.3";
}
