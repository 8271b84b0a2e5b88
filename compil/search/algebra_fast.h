// The fast algebra of the stability search (search_cases.h): tables of the
// chart computed once (upstream and downstream steps, rivals, event
// variables of each step), sets of bits, and a valuation that re-evaluates
// only the receptivities that read the variable just valued.
#ifndef KELM_SEARCH_ALGEBRA_FAST_H
#define KELM_SEARCH_ALGEBRA_FAST_H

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
    // Other largest sizes for the memories of restrictions (slots, a power
    // of two, 2 at least) and of readers (entries), past which each starts
    // again empty; a memory larger now starts again empty at once.
    void limite_memoires(size_t slots, size_t lecteurs);
    // Whether variable v is no input of the chart.
    bool interne(long v) const { return interne_par_id[v] != 0; }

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
    // pre, post, rivaux and aval_de by their nonzero words, for the rules.
    std::vector<sparse_bit_set> pre_mots;
    std::vector<sparse_bit_set> post_mots;
    std::vector<sparse_bit_set> rivaux_mots;
    std::vector<sparse_bit_set> aval_de_mots;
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
    // Largest sizes of the memories of restrictions (slots) and of readers
    // (entries): 2^20 slots of three handles, 72 MB; readers about 64 MB.
    size_t restrictions_max = size_t(1) << 20;
    size_t lecteurs_max = 0;
    static size_t position(const bdd& f, const bdd& c, size_t masque);
    void agrandit_restrictions();
    // Node -> (the node, kept alive, and the transitions reading its variables).
    std::unordered_map<const void*, std::pair<bdd, bit_set>> cache_lecteurs;
    std::vector<long> indices_lus;
};

// The valuateur on the tables: a copy keeps the residual functions and
// forgets the values; constants are classified as the values come.
class valuation_rapide {
public:
    explicit valuation_rapide(tpe_tables_pfi& tables);
    valuation_rapide(const valuation_rapide& other);
    valuation_rapide& operator=(const valuation_rapide& other);
    // The same, taking the functions of a case that is not studied again.
    valuation_rapide& operator=(valuation_rapide&& other);

    void affecte(int v, bool value);
    void vrai(int v) { affecte(v, true); }
    void faux(int v) { affecte(v, false); }
    // A receptivity that reads no variable of C is left as it is by
    // Bdd_reduce, and so is a constant one: only the undecided ones that may
    // read a variable of C are restricted.
    void contraint_contexte(const bdd& C);

    int cond(int t) const { return a_un.test(t) ? 0 : a_zero.test(t) ? 1 : 2; }
    // The transitions whose receptivity is still undecided, now 1, now 0.
    bit_set indecises() const { return tables->toutes_transitions - (a_un | a_zero); }
    const bit_set& receptives() const { return a_un; }
    const bit_set& non_receptives() const { return a_zero; }

    const bdd& receptivite(int t) const { return receptivites[t]; }
    const bdd& contraintes_evol() const { return contraintes; }
    void put(std::ostream& out) const;

private:
    void restreint_indecises(const bit_set& lecteurs, const bdd& C);
    void classe(int t);
    // f with every known variable substituted, as Bdd_eval on the values.
    bdd evalue(const bdd& f) const;

    tpe_tables_pfi* tables;
    bit_set connus;
    bit_set vrais;
    bit_set a_un;
    bit_set a_zero;
    std::vector<bdd> receptivites;
    bdd contraintes;
    bdd assertion;
};

std::ostream& operator<<(std::ostream& out, const valuation_rapide& V);

// A set of RE and FE variables (Ecp, Eca and their increments) as the steps
// they belong to: each step has its own two, and the sets hold no other.
struct fronts {
    bit_set re, fe;
};
inline void ajoute_tous(fronts& a, const fronts& b)
{
    a.re |= b.re;
    a.fe |= b.fe;
}
inline bool vide(const fronts& a)
{
    return a.re.empty() && a.fe.empty();
}

// The chart as the rules of a reaction and the search read it
// (reaction_rules.h, level_step.h, search_cases.h), on the tables and sets of bits.
class algebre_rapide {
public:
    using etapes = bit_set;
    using transitions = bit_set;
    using evenements = fronts;
    using valuation = valuation_rapide;

    explicit algebre_rapide(tpe_tables_pfi& tables) : tb(&tables) {}

    tpen_BDD_fichier& chart() const { return tb->chart; }
    bddpp_manager* man() const { return tb->chart.man(); }
    int nb_etapes() const { return tb->nb_etapes; }
    int x(int s) const { return tb->x[s]; }

    etapes etapes_vides() const { return bit_set(tb->nb_etapes); }
    transitions transitions_vides() const { return bit_set(tb->nb_transitions); }
    etapes de_ensemble(const std::set<int>& S) const { return bit_set::of(tb->nb_etapes, S); }
    fronts evenements_vides() const { return {bit_set(tb->nb_etapes), bit_set(tb->nb_etapes)}; }
    const etapes& toutes_etapes() const { return tb->toutes_etapes; }
    const transitions& toutes_transitions() const { return tb->toutes_transitions; }
    const sparse_bit_set& pre(int t) const { return tb->pre_mots[t]; }
    const sparse_bit_set& post(int t) const { return tb->post_mots[t]; }
    const sparse_bit_set& rivaux(int t) const { return tb->rivaux_mots[t]; }
    bool gardee(int t) const { return tb->gardee[t] != 0; }
    const transitions& gardees() const { return tb->gardees; }
    const sparse_bit_set& aval_de(int s) const { return tb->aval_de_mots[s]; }

    const etapes& par_re(const fronts& E) const { return E.re; }
    const etapes& par_fe(const fronts& E) const { return E.fe; }
    fronts evenements_de(etapes R, etapes F) const { return {std::move(R), std::move(F)}; }
    // The steps of a set of RE and FE variables (que_des_fronts), and back.
    fronts de_variables(const bit_set& V) const;
    bit_set variables(const fronts& F) const;

    const transitions& receptives(const valuation_rapide& V) const { return V.receptives(); }
    const transitions& non_receptives(const valuation_rapide& V) const { return V.non_receptives(); }
    void apprend(valuation_rapide& V, const fronts& E, bool valeur) const
    {
        variables(E).for_each([&](int v) { V.affecte(v, valeur); });
    }
    transitions indecises(const valuation_rapide& V) const { return V.indecises(); }
    bdd entrees(const valuation_rapide& V, int t) const { return tb->entrees(V.receptivite(t)); }

    valuation_rapide nouvelle_valuation() const { return valuation_rapide(*tb); }
    const std::vector<std::pair<int, int>>& impulsions(int j) const { return tb->impulsions[j]; }
    bdd condition_action(int j, int k) const { return tb->condition_action(j, k); }

private:
    tpe_tables_pfi* tb;
};

using evolution_rapide = evolution_trouvee<bit_set>;

// PFI_symbolique on the tables of the chart: X0 a set of steps, Ecp0 and Eca0
// sets of RE and FE variables (que_des_fronts); evolutions receives the
// records in the order the cases conclude.
int PFI_symbolique_rapide(tpe_tables_pfi& tables, const bit_set& X0, const bit_set& Ecp0, const bit_set& Eca0,
                          std::vector<evolution_rapide>& evolutions, std::set<int>* culprits, bool explain,
                          std::ostream& trace);

#endif
