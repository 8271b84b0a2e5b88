// The symbolic stability search: one reaction of the chart from a situation,
// followed level by level for all input valuations at once, split on input
// literals whenever the next level depends on them.
#include "kelm_compil.h"
#include "kelm_compil_pfi_fast.h"
#include "kelm_sets.h"

#include <algorithm>
#include <sstream>

using std::endl;

trans_instantanee::trans_instantanee(const std::set<int>& initial, const std::set<int>& final, const bdd* actions,
                                     const bdd& cond, tpen_BDD_fichier* chart)
    : initial(initial), final(final), cond(cond), chart(chart)
{
    if (chart && actions)
        this->actions.assign(actions, actions + chart->nbr_outputs());
}

// Prints the initial and final situations, the input condition and each nonzero action condition
// with its output index. Without a chart every formula prints as an empty text.
std::ostream& operator<<(std::ostream& out, const trans_instantanee& evolution)
{
    auto texte = [&evolution](const bdd& f) {
        return evolution.chart ? evolution.chart->bddtoString(f, 0, "", "") : String();
    };
    out << "[ initial: " << ensemble2S(evolution.initial) << ", final:" << ensemble2S(evolution.final)
        << ", cond: " << texte(evolution.cond) << " cond actions : ";
    for (size_t o = 0; o < evolution.actions.size(); ++o) {
        const bdd& action = evolution.actions[o];
        bddpp_manager* m = action.manager_ref();
        // An action with no manager or no node is printed, not skipped; only a condition known to
        // be constant 0 is left out.
        if (m && action.node() && m->Bdd_is_zero_tautologic(action))
            continue;
        out << "act: " << o << "--> bdd: " << texte(action) << " ";
    }
    return out << "]" << endl;
}

// Cases go in at the back and pop takes them from the front, so they are studied in the order they
// were produced. The six lists move together and must keep the same length.
void tpe_contexte::push(const std::set<int>& X, const std::set<int>& Ecp, const std::set<int>& Eca,
                        const std::set<int>& Tcf, const std::set<int>& Tcnf, const valuateur& V)
{
    situations.push_back(X);
    presents.push_back(Ecp);
    absents.push_back(Eca);
    franchies.push_back(Tcf);
    non_franchissables.push_back(Tcnf);
    valuations.push_back(V);
}

void tpe_contexte::pop(std::set<int>& X, std::set<int>& Ecp, std::set<int>& Eca, std::set<int>& Tcf,
                       std::set<int>& Tcnf, valuateur& V)
{
    // Popping from an empty context leaves all six arguments untouched.
    if (situations.empty())
        return;
    X = situations.front();
    Ecp = presents.front();
    Eca = absents.front();
    Tcf = franchies.front();
    Tcnf = non_franchissables.front();
    V = valuations.front();
    situations.pop_front();
    presents.pop_front();
    absents.pop_front();
    franchies.pop_front();
    non_franchissables.pop_front();
    valuations.pop_front();
}

// The first element takes the bare prefix and each later one a comma before it: steps named A and
// B print " soit {XA,XB}", and an empty set prints " soit {}". The two printers below follow the
// same pattern, one with no prefix and one with "t".
void affiche_ens_nom_etapes(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& etapes)
{
    out << " soit {";
    const char* separateur = "X";
    for (int s : etapes) {
        out << separateur << chart.nom_etape(s);
        separateur = ",X";
    }
    out << "}";
}

void affiche_ens_nom_event(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& variables)
{
    out << " soit {";
    const char* separateur = "";
    for (int v : variables) {
        out << separateur << chart.nom_variable(v);
        separateur = ",";
    }
    out << "}";
}

void affiche_ens_num_grafcet_trans(std::ostream& out, const tpen_BDD_fichier& chart, const std::set<int>& transitions)
{
    out << " soit {";
    const char* separateur = "t";
    for (int t : transitions) {
        out << separateur << chart.num_grafcet_transition(t);
        separateur = ",t";
    }
    out << "}";
}

namespace {

// The trace of one search; every method writes nothing unless explain is set.
class trace_pfi {
public:
    trace_pfi(const tpen_BDD_fichier& chart, bool explain, std::ostream& out)
        : chart(chart), explain(explain), out(out)
    {
    }

    // Lets the search test if (tr) before building any trace text, so nothing is computed for the
    // trace when explain is off.
    explicit operator bool() const { return explain; }
    std::ostream& flux() { return out; }

    String texte(const bdd& f) const { return chart.bddtoString(f, 0, "", ""); }

    // "xi={..} soit {X..}" on one line.
    void situation(const char* label, const std::set<int>& X)
    {
        out << label << "xi=" << ensemble2S(X);
        affiche_ens_nom_etapes(out, chart, X);
        out << endl;
    }

    // "Ecp={..} soit {..}" on one line.
    void evenements(const char* label, const std::set<int>& E)
    {
        out << label << ensemble2S(E);
        affiche_ens_nom_event(out, chart, E);
        out << endl;
    }

    // "Ecp={..}", then " soit {..}" on the next line.
    void evenements_deux_lignes(const char* label, const std::set<int>& E)
    {
        out << label << ensemble2S(E) << endl;
        affiche_ens_nom_event(out, chart, E);
        out << endl;
    }

    void transitions(const char* label, const std::set<int>& T)
    {
        out << label << ensemble2S(T);
        affiche_ens_num_grafcet_trans(out, chart, T);
        out << endl;
    }

private:
    const tpen_BDD_fichier& chart;
    bool explain;
    std::ostream& out;
};

} // namespace

// f as a condition on the inputs: the inputs for which f holds for some
// values of the chart's internal variables.
static bdd sur_entrees(tpen_BDD_fichier& chart, const bdd& f)
{
    // Each internal variable is quantified out in turn. For f = a and i, with i internal, the
    // result is a; for f = i alone it is 1.
    bddpp_manager* m = chart.man();
    bdd b = f;
    for (int v : chart.ens_var_internes()) {
        const bdd variable = chart.bdd_variable(v);
        b = m->Bdd_exist(b, variable);
    }
    return b;
}

// The cubes of the paths of f to 1, then-branches first, each the product
// of the cube c it continues: disjoint, and their union is f and c.
static void cubes_des_chemins(bddpp_manager* m, const bdd& f, const bdd& c, std::vector<bdd>& cubes)
{
    // Walks the bdd from its top variable: the then-branch adds x to the cube, the else-branch
    // adds not x, a 1 leaf records the cube and a 0 leaf records nothing. For f = a or b, with a
    // above b and c = 1, this gives a, then not a and b.
    if (m->Bdd_is_zero_tautologic(f))
        return;
    if (m->Bdd_is_one_tautologic(f)) {
        cubes.push_back(c);
        return;
    }
    const bdd x = m->Bdd_if(f);
    const bdd avec_x = m->Bdd_and(c, x);
    cubes_des_chemins(m, m->Bdd_then(f), avec_x, cubes);
    const bdd non_x = m->Bdd_not(x);
    const bdd sans_x = m->Bdd_and(c, non_x);
    cubes_des_chemins(m, m->Bdd_else(f), sans_x, cubes);
}

// Sorts a failing case with input condition K against the general assertion reduced to the inputs.
// The outcome is one of three: none of K is allowed, all of K is allowed, or only part of it is.
// In the last case permis receives disjoint cubes covering K and A. permis is cleared first, so it
// stays empty for the first two verdicts.
verdict_echec juge_cas_en_echec(tpen_BDD_fichier& chart, const bdd& K, std::vector<bdd>& permis,
                              std::ostream* trace)
{
    bddpp_manager* m = chart.man();
    permis.clear();
    const bdd A = sur_entrees(chart, chart.bdd_assertion_generale());
    const bdd KA = m->Bdd_and(K, A);
    if (m->Bdd_is_zero_tautologic(KA)) {
        if (trace)
            *trace << "cas exclu par l'assertion generale ==> abandonne" << endl;
        return ECHEC_INTERDIT;
    }
    // Equal bdds mean K implies A: every input of the failing case is allowed, so the failure is
    // real.
    if (KA == K)
        return ECHEC_AVERE;
    cubes_des_chemins(m, KA, m->Bdd_one(), permis);
    if (trace) {
        *trace << "cas en partie exclu par l'assertion generale ==> repris depuis le depart" << endl;
        for (const bdd& cube : permis)
            *trace << "pour : " << chart.bddtoString(cube, 0, "", "") << endl;
    }
    return ECHEC_EN_PARTIE_INTERDIT;
}

// The inputs of K under which a transition of T stays undecided because its
// receptivity under V still depends on the internal variables; K when there
// are none (the transitions then wait for one another).
static bdd entrees_indecises(tpen_BDD_fichier& chart, const valuateur& V, const bdd& K, const std::set<int>& T)
{
    // A transition counts as undecided for an input valuation when its residual receptivity can
    // still be true for some internal values and false for others. For r = a and i, with i
    // internal, both hold where a is true, so the result is K and a.
    bddpp_manager* m = chart.man();
    bdd indecises = m->Bdd_zero();
    for (int t : T) {
        const bdd r = V.receptivite(t);
        const bdd peut_etre_vraie = sur_entrees(chart, r);
        const bdd non_r = m->Bdd_not(r);
        const bdd peut_etre_fausse = sur_entrees(chart, non_r);
        const bdd les_deux = m->Bdd_and(peut_etre_vraie, peut_etre_fausse);
        indecises = m->Bdd_or(indecises, les_deux);
    }
    const bdd precises = m->Bdd_and(K, indecises);
    return m->Bdd_is_zero_tautologic(precises) ? K : precises;
}

// The search as the literal engine runs it: the reference of the fast one.
// With echec, each case also keeps the transitions it fired level after
// level, and the failing case is described there.
static int PFI_symbolique_litteral(tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp0,
                                   const std::set<int>& Eca0, std::list<trans_instantanee>* evolutions,
                                   std::set<int>* culprits, bool explain, std::ostream& trace,
                                   tpe_lieu_echec* echec = nullptr)
{
    // Follows the reaction level by level: each pass fires Tk, updates the situation, the present
    // and absent events and the transition sets, then chooses the next Tk. When the next level
    // depends on the inputs, the case is split on one input literal and the other half is queued.
    // K is the input condition of the case being followed; W counts passes over all cases and
    // appears only in the trace.
    bddpp_manager* m = chart.man();
    trace_pfi tr(chart, explain, trace);
    std::ostream& out = tr.flux();

    evolutions->clear();
    culprits->clear();
    valuateur V(chart);
    bdd K = m->Bdd_one();
    int W = 0;
    if (tr)
        out << "demarrage PFI SYMBOLIQUE" << endl
            << "pre-iteration " << endl
            << "contexte booleen= " << tr.texte(K) << endl
            << "assertion generale= " << tr.texte(chart.bdd_assertion_generale()) << endl;

    // The valuation at the start of the reaction under the input condition C.
    auto depart = [&](valuateur& U, const bdd& C) {
        // Steps of X0 are set active, Ecp0 true and Eca0 false before the context is constrained.
        // The first case and every restarted cube start from here.
        pec_etapes_initiales(U, chart, X0);
        pec_cond_vrai(U, Ecp0);
        pec_cond_faux(U, Eca0);
        U.contraint_contexte(C);
    };
    std::set<int> X = X0;
    std::set<int> Ecp = Ecp0;
    std::set<int> Eca = Eca0;
    depart(V, K);
    std::set<int> Tcf;
    std::set<int> Tcnf = cree_Tcnf(chart, X0, Eca, V);
    std::set<int> Tpf = cree_Tpf(chart, X0, Ecp, V);
    if (tr) {
        out << "premier contexte" << endl << V;
        out << "xi=" << ensemble2S(X) << endl;
        affiche_ens_nom_etapes(out, chart, X);
        out << endl;
        tr.evenements_deux_lignes("Ecp=", Ecp);
        tr.evenements_deux_lignes("Eca=", Eca);
        out << "Tcf=" << ensemble2S(Tcf) << endl << V;
        tr.transitions("Tcnf=", Tcnf);
        tr.transitions("Tpf=", Tpf);
    }

    // Pending cases, each with its own situation, sets and valuation. The first one is the start
    // of the reaction under K = 1.
    tpe_contexte en_attente;
    en_attente.push(X, Ecp, Eca, Tcf, Tcnf, V);
    const std::set<int> toutes = chart.ens_ident_transitions();
    // With echec: the levels fired by each pending case, and by the current one.
    std::list<std::vector<std::set<int>>> historiques(echec ? 1 : 0);
    std::vector<std::set<int>> niveaux;

    while (!en_attente.empty()) {
        en_attente.pop(X, Ecp, Eca, Tcf, Tcnf, V);
        // historiques follows en_attente push for push and pop for pop, so its front always
        // belongs to the case just popped. A push on one list without the other would hand a case
        // another case's levels.
        if (echec) {
            niveaux = std::move(historiques.front());
            historiques.pop_front();
        }
        // K is read back from the case's own valuation, so a queued half resumes under the
        // condition it was pushed with.
        K = V.contraintes_evol();
        Tpf = cree_Tpf(chart, X0, Ecp, V);
        std::set<int> Tsf = cree_Tsf(chart, X0, X, V);
        std::set<int> Tk = cree_Tk(chart, Tsf, Tcf, Tcnf, Ecp, Eca);
        if (tr) {
            out << endl << "depilement d'un contexte" << endl;
            tr.situation("", X);
            tr.evenements("Ecp=", Ecp);
            tr.evenements("Eca=", Eca);
            tr.transitions("Tcf=", Tcf);
            tr.transitions("Tcnf=", Tcnf);
            out << V << endl;
            tr.transitions("Tpf=", Tpf);
            tr.transitions("Tsf=", Tsf);
            tr.transitions("Tk=", Tk);
        }

        bool cycle = false;
        // One pass per level. The loop ends on a cycle, or when nothing more fires and no event is
        // left to draw.
        for (;;) {
            ++W;
            if (echec && !Tk.empty())
                niveaux.push_back(Tk);
            const std::set<int> amont = chart.ens_ident_pre_ens_transitions(Tk);
            const std::set<int> aval = chart.ens_ident_post_ens_transitions(Tk);
            // Steps upstream of Tk leave and steps downstream enter: X = {1,2} with Tk = {t}, t
            // going from 1 to 3, gives {2,3}.
            X = reunion(difference(X, amont), aval);
            X = reunion(X, detecte_etapes_restantes_actives(chart, X0, Ecp));
            Tcf = reunion(Tcf, Tk);
            const std::set<int> dEcp = cree_delta_Ecp(chart, Ecp, Tpf);
            // Tcnf is rebuilt before dEca because dEca is derived from it, while dEcp still uses
            // the Tpf of the previous level.
            Tcnf = cree_Tcnf(chart, X0, Eca, V);
            const std::set<int> dEca = cree_delta_Eca(chart, Eca, Tcnf);
            pec_cond_vrai(V, dEcp);
            pec_cond_faux(V, dEca);
            Ecp = reunion(Ecp, dEcp);
            Eca = reunion(Eca, dEca);
            Tpf = cree_Tpf(chart, X0, Ecp, V);
            Tsf = cree_Tsf(chart, X0, X, V);
            Tk = cree_Tk(chart, Tsf, Tcf, Tcnf, Ecp, Eca);
            if (tr) {
                tr.situation("pre-conclusion: ", X);
                out << endl << "iteration " << W << endl;
                tr.transitions("Tcf=", Tcf);
                tr.transitions("Tcnf=", Tcnf);
                tr.evenements_deux_lignes("Ecp=", Ecp);
                tr.evenements_deux_lignes("Eca=", Eca);
                out << V;
                tr.transitions("Tpf=", Tpf);
                tr.transitions("Tsf=", Tsf);
                tr.transitions("Tk=", Tk);
            }

            // A transition chosen again after it has fired means the reaction loops.
            if (!inter(Tk, Tcf).empty()) {
                if (tr)
                    out << "intersection de Tk et de Tcf non vide ==> CYCLE !!!" << endl;
                cycle = true;
                break;
            }
            if (Tk.empty()) {
                // Nothing fires here: help_Tpf gives the condition the next step depends on, or 0
                // when nothing depends on the inputs.
                const bdd Y = help_Tpf(chart, X0, Ecp, Eca, Tcnf, Tcf, V);
                if (tr)
                    out << " suite de l'evolution depend de " << tr.texte(Y) << endl;
                // Split on Y: the half K and Y is queued with a copy of the case, and this case
                // goes on under K and not Y. With K = 1 and Y = a, a is studied later and not a
                // now. The continue runs one more pass with an empty Tk, which only redraws the
                // events.
                if (!m->Bdd_is_zero_tautologic(Y)) {
                    valuateur V2 = V;
                    const bdd KY = m->Bdd_and(K, Y);
                    V2.contraint_contexte(KY);
                    en_attente.push(X, Ecp, Eca, Tcf, Tcnf, V2);
                    if (echec)
                        historiques.push_back(niveaux);
                    const bdd nonY = m->Bdd_not(Y);
                    K = m->Bdd_and(K, nonY);
                    V.contraint_contexte(K);
                    if (tr) {
                        out << " --> valuation a etudier plus tard : " << endl << V2;
                        tr.situation("pour ", X);
                        out << endl << " --> valuation a etudier maintenant : " << endl << V;
                        tr.situation("pour ", X);
                        out << endl;
                    }
                    continue;
                }
            }
            // dEcp came from the Tpf of the previous level; after a split the
            // new constraint may have made more transitions count as firing,
            // whose events are still to be drawn before the case is stable.
            if (Tk.empty() && dEcp.empty() && dEca.empty() && cree_delta_Ecp(chart, Ecp, Tpf).empty())
                break;
        }

        if (tr)
            out << endl << " CONCLUSION FINALE :" << endl;
        // The case fails when it cycled, or when some transition is neither fired (Tcf) nor known
        // to be unfireable (Tcnf).
        if (cycle || reunion(Tcf, Tcnf) != toutes) {
            if (!cycle && tr) {
                out << "NON PARTITION sur les ensembles Tcnf et Tcf" << endl;
                tr.transitions("Tcnf=", Tcnf);
                tr.transitions("Tcf=", Tcf);
            }
            std::vector<bdd> permis;
            const verdict_echec verdict = juge_cas_en_echec(chart, K, permis, tr ? &out : nullptr);
            // The culprits are the transitions chosen again in a cycle; otherwise they are the
            // transitions in neither Tcf nor Tcnf.
            if (verdict == ECHEC_AVERE) {
                *culprits = cycle ? inter(Tk, Tcf) : difference(toutes, reunion(Tcf, Tcnf));
                const int r = cycle ? PFI_CYCLE : PFI_INDETERMINISME;
                // The failure place keeps the levels fired so far. A cycle adds the level that
                // repeated; indeterminism narrows the condition to the undecided inputs.
                if (echec) {
                    *echec = {r, *culprits, K, niveaux};
                    if (cycle)
                        echec->niveaux.push_back(Tk);
                    else
                        echec->cond = entrees_indecises(chart, V, K, *culprits);
                }
                if (tr)
                    out << "PFI_symbolique termine" << endl;
                return r;
            }
            // Dropped, or searched again from the start for each cube allowed.
            for (const bdd& cube : permis) {
                // permis is empty when the whole case is forbidden, so that case is dropped. Each
                // allowed cube restarts the reaction from X0 with no transition fired and an empty
                // history.
                valuateur V0(chart);
                depart(V0, cube);
                en_attente.push(X0, Ecp0, Eca0, std::set<int>(), cree_Tcnf(chart, X0, Eca0, V0), V0);
                if (echec)
                    historiques.emplace_back();
            }
            continue;
        }

        // Impulse outputs of every step activated during the reaction.
        std::vector<bdd> actions(chart.nbr_outputs(), m->Bdd_zero());
        for (int j = 0; j < chart.nbr_etapes(); ++j) {
            // A step whose RE variable is among the present events was activated during the
            // reaction. Only its actions on outputs of type event are collected, and each
            // condition is ORed into its output.
            if (!Ecp.count(chart.ident_garde_RE_etape(j)))
                continue;
            for (int k = 0; k < chart.nbr_actions(j); ++k) {
                const int o = chart.ident_output(j, k);
                if (chart.type_output(o) != "event")
                    continue;
                const bdd condition = chart.bdd_cond_action(j, k);
                actions[o] = m->Bdd_or(actions[o], condition);
            }
        }
        // One evolution per stable case, holding the start X0, the final situation, the actions
        // and the input condition K under which it holds.
        evolutions->push_back(trans_instantanee(X0, X, actions.data(), K, &chart));
        if (tr)
            out << "contexte final : " << tr.texte(K) << endl << "  " << evolutions->back() << endl;
    }

    if (tr)
        out << "PFI_symbolique termine" << endl;
    // Reached only when every queued case ended stable or was dropped as forbidden.
    return PFI_STABLE;
}

int PFI_symbolique(tpen_BDD_fichier& chart, const std::set<int>& X0, const std::set<int>& Ecp0,
                   const std::set<int>& Eca0, std::list<trans_instantanee>* evolutions, std::set<int>* culprits,
                   bool explain, std::ostream& trace)
{
    // The fast engine runs only when all of these hold: a fast policy, usable tables, every id in
    // range, and Ecp0 and Eca0 made only of RE and FE variables. Otherwise the literal search
    // runs. The fast engine's evolutions are converted back to ordered sets.
    if (chart.man()->Policy().fast()) {
        tpe_tables_pfi tables(chart);
        // The sets are ordered, so checking the first and last elements bounds every element.
        auto dans = [](const std::set<int>& V, int size) { return V.empty() || (*V.begin() >= 0 && *V.rbegin() < size); };
        const int variables = chart.nombre_variables();
        if (tables.utilisables() && dans(X0, chart.nbr_etapes()) && dans(Ecp0, variables) && dans(Eca0, variables) &&
            tables.que_des_fronts(bit_set::of(variables, Ecp0)) && tables.que_des_fronts(bit_set::of(variables, Eca0))) {
            std::vector<evolution_rapide> found;
            const int r = PFI_symbolique_rapide(tables, bit_set::of(chart.nbr_etapes(), X0),
                                                bit_set::of(variables, Ecp0), bit_set::of(variables, Eca0), found,
                                                culprits, explain, trace);
            evolutions->clear();
            for (const evolution_rapide& e : found)
                evolutions->push_back(trans_instantanee(X0, e.final.to_set(), e.actions.data(), e.cond, &chart));
            return r;
        }
    }
    return PFI_symbolique_litteral(chart, X0, Ecp0, Eca0, evolutions, culprits, explain, trace);
}

// Runs the literal search from X0 with no events and no trace. lieu is filled only on a real cycle
// or indeterminism; otherwise it stays as default-constructed.
tpe_lieu_echec PFI_localise_echec(tpen_BDD_fichier& chart, const std::set<int>& X0)
{
    tpe_lieu_echec lieu;
    const std::set<int> aucun;
    std::list<trans_instantanee> evolutions;
    std::set<int> culprits;
    std::ostringstream silence;
    PFI_symbolique_litteral(chart, X0, aucun, aucun, &evolutions, &culprits, false, silence, &lieu);
    return lieu;
}
