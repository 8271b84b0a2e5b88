// Linked into kelm_literal only: the same program running the BDD engine's
// literal algorithms, the reference against which the fast engine is tested.
#include "engine_choice.h"

const bdd_engine kelm_engine = bdd_engine::literal;
