// The stability search of the fast engine: the same search, the same sets,
// the same evolutions and the same trace as PFI_symbolique's literal one, on
// tables of the chart computed once (upstream and downstream steps, rivals,
// event variables of each step) and on sets of bits, with a valuation that
// re-evaluates only the receptivities that read the variable just valued.
#ifndef KELM_COMPIL_PFI_FAST_H
#define KELM_COMPIL_PFI_FAST_H

#include "FBA_bit_set.h"
#include "kelm_compil.h"

#include <map>
#include <ostream>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

// What the search reads of a chart, computed when the object is made: the
// chart must not change while the object is used.
class tpe_tables_pfi {
public:
    explicit tpe_tables_pfi(tpen_BDD_fichier& chart);
    tpe_tables_pfi(const tpe_tables_pfi&) = delete;
    tpe_tables_pfi& operator=(const tpe_tables_pfi&) = delete;

    // False for a chart whose transitions name a step outside its steps (a
    // chart read from a file never does) or whose actions name an output
    // outside its outputs: the literal search then runs, with its messages.
    bool utilisables() const { return coherent; }
    // V holds only RE and FE variables of steps: the search keeps its sets
    // of events as the steps they belong to.
    bool que_des_fronts(const bit_set& V) const { return (V - variables_re - variables_fe).empty(); }

    // The input part of a residual receptivity (valuateur::bdd_entrees),
    // computed once per function.
    bdd entrees(const bdd& residuelle);
    // The condition of the k-th action of step s, parsed at its first use
    // (so that unknown names and errors come in the literal order).
    bdd condition_action(int s, int k);
    // Bdd_reduce(f, c), computed once per pair of functions.
    bdd restreint(const bdd& f, const bdd& c);
    // The transitions whose receptivity reads a variable that f reads.
    const bit_set& lecteurs_de(const bdd& f);

    tpen_BDD_fichier& chart;
    int nb_etapes = 0;
    int nb_transitions = 0;
    int nb_variables = 0;
    std::vector<bit_set> pre;
    std::vector<bit_set> post;
    std::vector<bit_set> rivaux;
    std::vector<char> gardee;
    bit_set gardees;
    // Per step, the transitions it is upstream of, downstream of.
    std::vector<bit_set> aval_de;
    std::vector<bit_set> amont_de;
    // Per variable, the step whose RE (FE) variable it is, -1 for none.
    std::vector<int> etape_par_re;
    std::vector<int> etape_par_fe;
    // The RE (FE) variables of the steps.
    bit_set variables_re;
    bit_set variables_fe;
    std::vector<int> re;
    std::vector<int> fe;
    std::vector<int> x;
    // Per variable, the transitions whose receptivity reads it; residual
    // receptivities read fewer variables, never more.
    std::vector<std::vector<int>> lecteurs;
    bit_set toutes_transitions;
    bit_set toutes_etapes;
    // Per step, the (output, action) pairs of its impulse ("event") outputs.
    std::vector<std::vector<std::pair<int, int>>> impulsions;

private:
    bool coherent = true;
    // Variables of the chart that are not inputs, by variable id.
    std::vector<char> interne_par_id;
    std::vector<bdd> variables_internes;
    struct cle_hash {
        size_t operator()(const std::pair<const void*, int>& k) const
        {
            return std::hash<const void*>()(k.first) * 2 + (k.second == -1 ? 1 : 0);
        }
    };
    // Residual receptivity -> (the residual, kept alive, and its input part).
    std::unordered_map<std::pair<const void*, int>, std::pair<bdd, bdd>, cle_hash> cache_entrees;
    std::map<std::pair<int, int>, bdd> cache_actions;
    // (f, c) -> the restriction, in a table of open addressing: the search
    // asks for restrictions more than for anything else. The handles keep f,
    // c and the result alive; an empty slot has no f.
    struct restriction {
        bdd f, c, r;
    };
    std::vector<restriction> restrictions = std::vector<restriction>(1 << 10);
    size_t restrictions_pleines = 0;
    static size_t position(const bdd& f, const bdd& c, size_t masque);
    void agrandit_restrictions();
    // Node -> (the node, kept alive, and the transitions reading its variables).
    std::unordered_map<const void*, std::pair<bdd, bit_set>> cache_lecteurs;
};

// One evolution found from the search's starting situation.
struct evolution_rapide {
    bit_set final;
    bdd cond;
    // One condition per output of the chart.
    std::vector<bdd> actions;
};

// PFI_symbolique on the tables of the chart: X0 a set of steps, Ecp0 and Eca0
// sets of RE and FE variables (que_des_fronts); evolutions receives the
// records in the order the cases conclude.
int PFI_symbolique_rapide(tpe_tables_pfi& tables, const bit_set& X0, const bit_set& Ecp0, const bit_set& Eca0,
                          std::vector<evolution_rapide>& evolutions, std::set<int>* culprits, bool explain,
                          std::ostream& trace);

#endif
