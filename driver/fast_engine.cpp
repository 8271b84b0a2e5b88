// Linked into kelm: the BDD engine's fast algorithms.
#include "engine_choice.h"

const bdd_engine kelm_engine = bdd_engine::fast;
