// The BDD engine of the program: kelm links fast_engine.cpp, kelm_literal
// links literal_engine.cpp. The driver puts it into the chart's manager,
// whose policy every other manager of the run takes.
#ifndef KELM_ENGINE_CHOICE_H
#define KELM_ENGINE_CHOICE_H

#include "bddpp.h"

extern const bdd_engine kelm_engine;

#endif
