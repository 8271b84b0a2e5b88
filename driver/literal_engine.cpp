// Linked into kelm_literal only: the same program running the BDD engine's
// literal algorithms, the reference against which the fast engine is tested.
#include "bddpp.h"

namespace {
struct literal_engine {
    literal_engine() { Bdd_set_engine(bdd_engine::literal); }
} set_before_main;
} // namespace
