// The fast engine's stability search. Every set, every split and every trace
// line is the literal search's (kelm_compil_pfi.cpp, kelm_valuation.cpp);
// only the way they are computed differs: tables instead of chart queries by
// name, words of bits instead of ordered sets, and a valuation that visits
// only the receptivities that read the variable just valued.
#include "kelm_compil_pfi_fast.h"

#include <deque>

using std::endl;

// ---------------------------------------------------------------- tables

tpe_tables_pfi::tpe_tables_pfi(tpen_BDD_fichier& chart)
    : chart(chart), nb_etapes(chart.nbr_etapes()), nb_transitions(chart.nbr_transitions()),
      nb_variables(chart.nombre_variables()), gardees(nb_transitions), toutes_transitions(nb_transitions),
      toutes_etapes(nb_etapes)
{
    // Builds, once per chart, the per-step variable ids (re, fe, x), each transition's upstream
    // and downstream steps, rivals and guard flag, and for each variable the transitions whose
    // receptivity reads it. Any id out of range, any RE or FE variable shared, or any action on an
    // unknown output sets coherent to false.
    bddpp_manager* m = chart.man();
    auto etapes_de = [this](const std::set<int>& steps) {
        for (int s : steps)
            if (s < 0 || s >= nb_etapes)
                coherent = false;
        return bit_set::of(nb_etapes, steps);
    };
    for (int s = 0; s < nb_etapes; ++s) {
        toutes_etapes.set(s);
        re.push_back(chart.ident_garde_RE_etape(s));
        fe.push_back(chart.ident_garde_FE_etape(s));
        x.push_back(chart.ident_cond_X_etape(s));
    }
    lecteurs.resize(nb_variables);
    for (int t = 0; t < nb_transitions; ++t) {
        toutes_transitions.set(t);
        pre.push_back(etapes_de(chart.ens_ident_pre_transition(t)));
        post.push_back(etapes_de(chart.ens_ident_post_transition(t)));
        const std::set<int> rivals = chart.ens_ident_post_pre_transitions(t);
        for (int r : rivals)
            if (r < 0 || r >= nb_transitions)
                coherent = false;
        rivaux.push_back(bit_set::of(nb_transitions, rivals));
        gardee.push_back(chart.transition_gardee(t) ? 1 : 0);
        if (gardee.back())
            gardees.set(t);
        // lecteurs[v] lists the transitions whose receptivity depends on v; affecte and
        // lecteurs_de use it to touch only those transitions.
        for (long v : m->set_of_index_depend_on(chart.bdd_receptivite_transition(t)))
            lecteurs[v].push_back(t);
    }
    for (int s = 0; s < nb_etapes; ++s)
        for (int v : {re[s], fe[s], x[s]})
            if (v < 0 || v >= nb_variables)
                coherent = false;
    variables_re = bit_set(nb_variables);
    variables_fe = bit_set(nb_variables);
    // Runs only while coherent, so an out-of-range re or fe id is never used as an index.
    for (int s = 0; coherent && s < nb_etapes; ++s) {
        variables_re.set(re[s]);
        variables_fe.set(fe[s]);
    }
    aval_de.assign(nb_etapes, bit_set(nb_transitions));
    amont_de.assign(nb_etapes, bit_set(nb_transitions));
    for (int t = 0; t < nb_transitions; ++t) {
        // aval_de[s] holds the transitions that s is upstream of, and amont_de[s] those it is
        // downstream of: a transition from step 2 to step 5 sets aval_de[2] and amont_de[5].
        pre[t].for_each([&](int s) { aval_de[s].set(t); });
        post[t].for_each([&](int s) { amont_de[s].set(t); });
    }
    // Each step has its own RE and FE variables; a chart where two share one
    // stays with the literal search.
    etape_par_re.assign(nb_variables, -1);
    etape_par_fe.assign(nb_variables, -1);
    // Each RE and FE variable maps back to one step. If steps 0 and 1 both had RE variable 7, step
    // 1 would find 0 already in etape_par_re[7] and coherent would turn false. A variable that is
    // the RE of one step and the FE of another is rejected just below.
    for (int s = 0; coherent && s < nb_etapes; ++s) {
        for (auto p : {std::make_pair(&etape_par_re, re[s]), std::make_pair(&etape_par_fe, fe[s])}) {
            if ((*p.first)[p.second] >= 0)
                coherent = false;
            (*p.first)[p.second] = s;
        }
    }
    for (int v = 0; v < nb_variables; ++v)
        if (etape_par_re[v] >= 0 && etape_par_fe[v] >= 0)
            coherent = false;

    // interne_par_id flags the internal variables by id, and variables_internes holds their bdds,
    // so entrees can test and quantify without a chart query.
    interne_par_id.assign(nb_variables, 0);
    for (int v : chart.ens_var_internes()) {
        if (v < 0 || v >= nb_variables) {
            coherent = false;
            continue;
        }
        interne_par_id[v] = 1;
    }
    variables_internes.resize(nb_variables);
    for (int v = 0; v < nb_variables; ++v)
        if (interne_par_id[v])
            variables_internes[v] = chart.bdd_variable(v);

    // The literal search asks for the type of an output at every evolution:
    // an output outside the table is reported each time, so such a chart
    // stays with it.
    impulsions.resize(nb_etapes);
    for (int s = 0; s < nb_etapes; ++s)
        for (int k = 0; k < chart.nbr_actions(s); ++k) {
            const int o = chart.ident_output(s, k);
            if (o < 0 || o >= chart.nbr_outputs())
                coherent = false;
            else if (chart.type_output(o) == "event")
                impulsions[s].emplace_back(o, k);
        }
}

// Memoised input part of a residual receptivity, keyed by node and link type together.
bdd tpe_tables_pfi::entrees(const bdd& residuelle)
{
    const std::pair<const void*, int> cle(residuelle.node(), residuelle.link_type());
    auto found = cache_entrees.find(cle);
    if (found != cache_entrees.end())
        return found->second.second;
    bddpp_manager* m = chart.man();
    // Quantifying a variable the function does not read leaves it as it is:
    // only the internal variables it reads are quantified, in index order.
    bdd b = residuelle;
    for (long v : m->set_of_index_depend_on(residuelle))
        if (interne_par_id[v])
            b = m->Bdd_exist(b, variables_internes[v]);
    cache_entrees.emplace(cle, std::make_pair(residuelle, b));
    return b;
}

// Memoises bdd_cond_action for each step and action index, since the same impulse conditions are
// ORed at every stable evolution.
bdd tpe_tables_pfi::condition_action(int s, int k)
{
    auto found = cache_actions.find({s, k});
    if (found != cache_actions.end())
        return found->second;
    const bdd condition = chart.bdd_cond_action(s, k);
    cache_actions.emplace(std::make_pair(s, k), condition);
    return condition;
}

// Mixes both node addresses and both link types into a slot index in [0, masque]. masque is the
// table size minus 1, so sizes must be powers of two; doubling keeps this once the first size is
// one.
size_t tpe_tables_pfi::position(const bdd& f, const bdd& c, size_t masque)
{
    uint64_t h = reinterpret_cast<uintptr_t>(f.node()) * 0x9E3779B97F4A7C15u;
    h ^= (reinterpret_cast<uintptr_t>(c.node()) + static_cast<uint64_t>(f.link_type() * 2 + c.link_type() + 3))
         * 0xC2B2AE3D27D4EB4Fu;
    return static_cast<size_t>(h ^ h >> 29) & masque;
}

// Doubles the table and reinserts every entry by linear probing; a slot whose f has no node is
// empty.
void tpe_tables_pfi::agrandit_restrictions()
{
    std::vector<restriction> anciennes(restrictions.size() * 2);
    anciennes.swap(restrictions);
    const size_t masque = restrictions.size() - 1;
    for (restriction& e : anciennes) {
        if (!e.f.node())
            continue;
        size_t k = position(e.f, e.c, masque);
        while (restrictions[k].f.node())
            k = (k + 1) & masque;
        restrictions[k] = std::move(e);
    }
}

// Open-addressed memo of Bdd_reduce(f, c): probing stops at a match or at the first empty slot,
// where a new result is stored. The table grows once it is more than half full, so a probe always
// meets an empty slot. With 8 slots, the fifth entry gives 10 > 8 and the table becomes 16.
bdd tpe_tables_pfi::restreint(const bdd& f, const bdd& c)
{
    const size_t masque = restrictions.size() - 1;
    size_t k = position(f, c, masque);
    for (;; k = (k + 1) & masque) {
        const restriction& e = restrictions[k];
        if (!e.f.node())
            break;
        if (e.f.node() == f.node() && e.f.link_type() == f.link_type() && e.c.node() == c.node() &&
            e.c.link_type() == c.link_type())
            return e.r;
    }
    const bdd r = chart.man()->Bdd_reduce(f, c);
    restrictions[k] = {f, c, r};
    if (++restrictions_pleines * 2 > restrictions.size())
        agrandit_restrictions();
    return r;
}

// The union of the readers of every variable f depends on, computed once per node and kept with f.
const bit_set& tpe_tables_pfi::lecteurs_de(const bdd& f)
{
    auto found = cache_lecteurs.find(f.node());
    if (found != cache_lecteurs.end())
        return found->second.second;
    bit_set lus(nb_transitions);
    for (long v : chart.man()->set_of_index_depend_on(f))
        for (int t : lecteurs[v])
            lus.set(t);
    return cache_lecteurs.emplace(f.node(), std::make_pair(f, lus)).first->second.second;
}

namespace {

// ---------------------------------------------------------------- valuation

// The valuateur of the literal search on the tables: a copy keeps the
// residual functions and forgets the values.
class valuation_rapide {
public:
    // Starts with every receptivity whole and classed, the constraint set to 1 and the assertion
    // set to the chart's general one.
    explicit valuation_rapide(tpe_tables_pfi& tables)
        : tables(&tables), connus(tables.nb_variables), vrais(tables.nb_variables), a_un(tables.nb_transitions),
          a_zero(tables.nb_transitions), contraintes(tables.chart.man()->Bdd_one()),
          assertion(tables.chart.bdd_assertion_generale())
    {
        for (int t = 0; t < tables.nb_transitions; ++t) {
            receptivites.push_back(tables.chart.bdd_receptivite_transition(t));
            classe(t);
        }
    }
    // A copy keeps the residuals, their classes, the constraint and the assertion, but starts with
    // no variable known. The next affecte on it then substitutes only values set on the copy
    // itself; assignment does the same.
    valuation_rapide(const valuation_rapide& other)
        : tables(other.tables), connus(other.tables->nb_variables), vrais(other.tables->nb_variables),
          a_un(other.a_un), a_zero(other.a_zero), receptivites(other.receptivites), contraintes(other.contraintes),
          assertion(other.assertion)
    {
    }
    valuation_rapide& operator=(const valuation_rapide& other)
    {
        tables = other.tables;
        connus = bit_set(tables->nb_variables);
        vrais = bit_set(tables->nb_variables);
        a_un = other.a_un;
        a_zero = other.a_zero;
        receptivites = other.receptivites;
        contraintes = other.contraintes;
        assertion = other.assertion;
        return *this;
    }
    // The same, taking the functions of a case that is not studied again.
    void reprend(valuation_rapide&& other)
    {
        tables = other.tables;
        connus = bit_set(tables->nb_variables);
        vrais = bit_set(tables->nb_variables);
        a_un = std::move(other.a_un);
        a_zero = std::move(other.a_zero);
        receptivites = std::move(other.receptivites);
        contraintes = std::move(other.contraintes);
        assertion = std::move(other.assertion);
    }

    // Records the value, then re-evaluates only the readers of v whose residual still waits on v,
    // and the assertion if it does. An id outside the variables is ignored.
    void affecte(int v, bool value)
    {
        if (v < 0 || v >= tables->nb_variables)
            return;
        connus.set(v);
        if (value)
            vrais.set(v);
        else
            vrais.reset(v);
        bddpp_manager* m = tables->chart.man();
        for (int t : tables->lecteurs[v])
            if (m->Variable_awaited(receptivites[t], v)) {
                receptivites[t] = evalue(receptivites[t]);
                classe(t);
            }
        if (m->Variable_awaited(assertion, v))
            assertion = evalue(assertion);
    }

    // A receptivity that reads no variable of C is left as it is by
    // Bdd_reduce, and so is a constant one: only the undecided ones that may
    // read a variable of C are restricted.
    void contraint_contexte(const bdd& C)
    {
        // Undecided receptivities are restricted first, then the constraint is added to the
        // context, and the assertion is restricted last. When what remains of the assertion is a
        // single cube, that cube is applied too: an assertion reduced to a and not b restricts
        // every undecided reader of a or b.
        bddpp_manager* m = tables->chart.man();
        restreint_indecises(tables->lecteurs_de(C), C);
        contraintes = m->Bdd_and(contraintes, C);
        assertion = tables->restreint(assertion, C);
        if (m->Bdd_is_cube(assertion)) {
            const bdd A = assertion;
            restreint_indecises(tables->lecteurs_de(A), A);
        }
    }

    // 0 for a receptivity now 1, 1 for one now 0, and 2 while undecided; put prints these as VRAI,
    // FAUX and INCONNU.
    int cond(int t) const { return a_un.test(t) ? 0 : a_zero.test(t) ? 1 : 2; }
    // The transitions whose receptivity is still undecided.
    bit_set indecises() const { return tables->toutes_transitions - (a_un | a_zero); }
    // The transitions whose receptivity is now 1, now 0.
    const bit_set& receptives() const { return a_un; }
    const bit_set& non_receptives() const { return a_zero; }

    const bdd& residuelle(int t) const { return receptivites[t]; }
    const bdd& contraintes_evol() const { return contraintes; }

    void put(std::ostream& out) const
    {
        const tpen_BDD_fichier& chart = tables->chart;
        out << " valuations " << endl;
        for (size_t t = 0; t < receptivites.size(); ++t) {
            out << " transition: " << t << " (" << (tables->gardee[t] ? "GARDE" : "NON GARDE") << ",";
            switch (cond(static_cast<int>(t))) {
            case 1:
                out << "FAUX";
                break;
            case 0:
                out << "VRAI";
                break;
            default:
                out << "INCONNU (" << chart.bddtoString(receptivites[t], 0, "", "") << ")";
            }
            out << ")" << endl;
        }
        out << "contraintes : " << chart.bddtoString(contraintes, 0, "", "") << endl;
        out << "assertion : " << chart.bddtoString(assertion, 0, "", "") << endl;
    }

private:
    void restreint_indecises(const bit_set& lecteurs, const bdd& C)
    {
        // Walks the 64-bit words of the readers with the decided transitions masked off. bits &=
        // bits - 1 drops the lowest set bit, whose position gives t, so bit 3 of word 1 is
        // transition 67.
        for (int k = 0; k < lecteurs.word_count(); ++k)
            for (uint64_t bits = lecteurs.word(k) & ~(a_un.word(k) | a_zero.word(k)); bits; bits &= bits - 1) {
                const int t = k * 64 + __builtin_ctzll(bits);
                receptivites[t] = tables->restreint(receptivites[t], C);
                classe(t);
            }
    }

    // Only the terminal node is a constant: with link type 1 it is 1, and any other link type
    // makes it 0. A non-terminal node leaves t in neither set.
    void classe(int t)
    {
        const bdd& r = receptivites[t];
        a_un.reset(t);
        a_zero.reset(t);
        if (r.node() == tables->chart.man()->Bdd_node_one())
            (r.link_type() == 1 ? a_un : a_zero).set(t);
    }

    // f with every known variable substituted, as Bdd_eval on the values.
    bdd evalue(const bdd& f) const
    {
        // Builds the cube of the known variables f reads, each taken as itself when true and
        // negated when false. If f reads a and b and only a is known true, the cube is a and f is
        // reduced by it.
        bddpp_manager* m = tables->chart.man();
        bdd cube = m->Bdd_one();
        for (long v : m->set_of_index_depend_on(f)) {
            if (!connus.test(static_cast<int>(v)))
                continue;
            bdd literal = m->Bdd_var_by_index(v);
            if (!vrais.test(static_cast<int>(v)))
                literal = m->Bdd_not(literal);
            cube = m->Bdd_and(cube, literal);
        }
        return m->Bdd_cube_reduce(f, cube);
    }

    tpe_tables_pfi* tables;
    bit_set connus;
    bit_set vrais;
    bit_set a_un;
    bit_set a_zero;
    std::vector<bdd> receptivites;
    bdd contraintes;
    bdd assertion;
};

std::ostream& operator<<(std::ostream& out, const valuation_rapide& V)
{
    V.put(out);
    return out;
}

void pec_cond(valuation_rapide& V, const bit_set& variables, bool value)
{
    // Gives every variable of the set the same value through affecte.
    variables.for_each([&](int v) { V.affecte(v, value); });
}

// ---------------------------------------------------------------- sets

// A set of RE and FE variables (Ecp, Eca and their increments) as the steps
// they belong to: each step has its own two, and the sets hold no other.
struct fronts {
    // Indexed by step, not by variable: bit s of re stands for the RE variable of step s.
    bit_set re, fe;
    fronts& operator|=(const fronts& other)
    {
        re |= other.re;
        fe |= other.fe;
        return *this;
    }
    bool empty() const { return re.empty() && fe.empty(); }
};

struct ensembles {
    // X0 is the situation the search starts from, fixed for its whole run.
    ensembles(tpe_tables_pfi& tables, const bit_set& X0) : tb(tables), gardees_hors_X0(tables.nb_transitions)
    {
        // gardees_hors_X0 holds the guarded transitions with an upstream step outside X0; Tcnf
        // always includes them.
        tb.gardees.for_each([&](int t) {
            if (!tb.pre[t].inclus_dans(X0))
                gardees_hors_X0.set(t);
        });
    }

    // Ecp0 and Eca0 as the steps whose RE and FE variables they hold.
    fronts de_variables(const bit_set& V) const
    {
        // Needs coherent tables: each RE or FE variable of V is mapped to its single step, so the
        // RE variable of step 2 sets bit 2 of F.re. Other variables are dropped.
        fronts F{bit_set(tb.nb_etapes), bit_set(tb.nb_etapes)};
        (V & tb.variables_re).for_each([&](int v) { F.re.set(tb.etape_par_re[v]); });
        (V & tb.variables_fe).for_each([&](int v) { F.fe.set(tb.etape_par_fe[v]); });
        return F;
    }
    // The variables of F: what the trace prints and the valuation values.
    bit_set variables(const fronts& F) const
    {
        bit_set result(tb.nb_variables);
        F.re.for_each([&](int s) { result.set(tb.re[s]); });
        F.fe.for_each([&](int s) { result.set(tb.fe[s]); });
        return result;
    }

    // Receptive transitions whose upstream steps are all active. A guarded one needs those steps
    // active both at the start (X0) and now (X).
    bit_set Tsf(const bit_set& X0, const bit_set& X, const valuation_rapide& V) const
    {
        const bit_set X0_et_X = X0 & X;
        bit_set result(tb.nb_transitions);
        V.receptives().for_each([&](int t) { result.set_if(t, tb.pre[t].inclus_dans(tb.gardee[t] ? X0_et_X : X)); });
        return result;
    }

    // Not fireable: a receptivity now 0, a guarded transition with an upstream step outside X0, or
    // any transition following a step outside X0 whose RE variable is known absent.
    bit_set Tcnf(const bit_set& X0, const fronts& Eca, const valuation_rapide& V) const
    {
        // Steps that would have to become active first and certainly do not.
        const bit_set sans_activation = Eca.re - X0;
        bit_set result = V.non_receptives() | gardees_hors_X0;
        sans_activation.for_each([&](int s) { result |= tb.aval_de[s]; });
        return result;
    }

    // Xp adds to X0 the steps whose activation event is present; a guarded transition counts only
    // from steps of X0.
    bit_set Tpf(const bit_set& X0, const fronts& Ecp, const valuation_rapide& V) const
    {
        const bit_set Xp = X0 | Ecp.re;
        bit_set result(tb.nb_transitions);
        V.receptives().for_each([&](int t) { result.set_if(t, tb.pre[t].inclus_dans(tb.gardee[t] ? X0 : Xp)); });
        return result;
    }

    // Keeps the transitions of Tsf whose every rival is already unfireable or still kept,
    // repeating until nothing changes. With R = {t1, t2}, t1 a rival of t3 outside Tcnf and t2 a
    // rival of t1, the first pass drops t1 and the second drops t2. R only shrinks, so the loop
    // ends.
    bit_set Tprimk(const bit_set& Tsf, const bit_set& Tcnf) const
    {
        bit_set R = Tsf;
        for (;;) {
            const bit_set D = Tcnf | R;
            bit_set restantes(tb.nb_transitions);
            R.for_each([&](int t) { restantes.set_if(t, tb.rivaux[t].inclus_dans(D)); });
            if (restantes == R)
                return R;
            R = restantes;
        }
    }

    // Of those transitions, a guarded one already fired is left out, and each kept one needs the
    // FE variable of every downstream step to be decided, present or absent.
    bit_set Tk(const bit_set& Tsf, const bit_set& Tcf, const bit_set& Tcnf, const fronts& Ecp,
               const fronts& Eca) const
    {
        // The steps whose FE variable is decided.
        const bit_set fe_decides = Ecp.fe | Eca.fe;
        bit_set result(tb.nb_transitions);
        Tprimk(Tsf, Tcnf).for_each([&](int t) {
            result.set_if(t, !(tb.gardee[t] && Tcf.test(t)) && tb.post[t].inclus_dans(fe_decides));
        });
        return result;
    }

    bit_set pre_de(const bit_set& T) const
    {
        bit_set result(tb.nb_etapes);
        T.for_each([&](int t) { result |= tb.pre[t]; });
        return result;
    }
    bit_set post_de(const bit_set& T) const
    {
        bit_set result(tb.nb_etapes);
        T.for_each([&](int t) { result |= tb.post[t]; });
        return result;
    }

    // New activation events are the steps downstream of Tpf, and new deactivation events the steps
    // upstream of it, each minus what Ecp already holds.
    fronts delta_Ecp(const fronts& Ecp, const bit_set& Tpf) const
    {
        return {post_de(Tpf) - Ecp.re, pre_de(Tpf) - Ecp.fe};
    }

    // A step is upstream (downstream) of no transition outside Tcnf when
    // every transition it is upstream (downstream) of is in Tcnf.
    fronts delta_Eca(const fronts& Eca, const bit_set& Tcnf) const
    {
        // With Tcnf = {t1} and t1 the only transition into step 4, step 4 gets its RE variable
        // absent unless Eca already holds it.
        const bit_set autres = tb.toutes_transitions - Tcnf;
        return {tb.toutes_etapes - post_de(autres) - Eca.re, tb.toutes_etapes - pre_de(autres) - Eca.fe};
    }

    // The steps of X0 whose RE and FE variables are both in Ecp.
    bit_set restantes_actives(const bit_set& X0, const fronts& Ecp) const { return Ecp.re & Ecp.fe & X0; }

    // Returns one input literal for the search to split on, or 0 when nothing undecided depends on
    // the inputs.
    bdd help_Tpf(const bit_set& X0, const fronts& Ecp, const bit_set& Tcnf, const bit_set& Tcf,
                 const valuation_rapide& V) const
    {
        bddpp_manager* m = tb.chart.man();
        auto non_constante = [m](const bdd& b) { return b.node() != m->Bdd_node_one(); };
        // The last transition with a non-constant input part wins: search
        // from the last one down. A constant receptivity has a constant input
        // part.
        const bit_set Xp = X0 | Ecp.re;
        const bit_set indecises = V.indecises();
        bdd b;
        // The predicate sets b, so after a hit b holds the input part of the transition found.
        if (indecises.last_such([&](int t) {
                if (!tb.pre[t].inclus_dans(tb.gardee[t] ? X0 : Xp))
                    return false;
                b = tb.entrees(V.residuelle(t));
                return non_constante(b);
            }) >= 0)
            return litteral(b);
        // Nothing enabled depends on the inputs: any transition still undecided may.
        if ((indecises - (Tcnf | Tcf)).last_such([&](int t) {
                b = tb.entrees(V.residuelle(t));
                return non_constante(b);
            }) >= 0)
            return litteral(b);
        return m->Bdd_zero();
    }

    // A single literal is returned as it is, positive or negated; otherwise the top variable of
    // the input part is returned, taken positive.
    bdd litteral(const bdd& candidat) const
    {
        bddpp_manager* m = tb.chart.man();
        if (m->Bdd_is_var(candidat) || m->Bdd_is_negvar(candidat))
            return candidat;
        return m->Bdd_if(candidat);
    }

    tpe_tables_pfi& tb;
    bit_set gardees_hors_X0;
};

// ---------------------------------------------------------------- trace

class trace_rapide {
public:
    // Writes the same text as trace_pfi but from bit sets; each name list takes the bare prefix
    // first and a comma before the rest.
    trace_rapide(const tpen_BDD_fichier& chart, bool explain, std::ostream& out)
        : chart(chart), explain(explain), out(out)
    {
    }

    explicit operator bool() const { return explain; }
    std::ostream& flux() { return out; }
    String texte(const bdd& f) const { return chart.bddtoString(f, 0, "", ""); }

    void noms_etapes(const bit_set& etapes)
    {
        out << " soit {";
        const char* separateur = "X";
        etapes.for_each([&](int s) {
            out << separateur << chart.nom_etape(s);
            separateur = ",X";
        });
        out << "}";
    }
    void noms_variables(const bit_set& variables)
    {
        out << " soit {";
        const char* separateur = "";
        variables.for_each([&](int v) {
            out << separateur << chart.nom_variable(v);
            separateur = ",";
        });
        out << "}";
    }
    void numeros_transitions(const bit_set& transitions)
    {
        out << " soit {";
        const char* separateur = "t";
        transitions.for_each([&](int t) {
            out << separateur << chart.num_grafcet_transition(t);
            separateur = ",t";
        });
        out << "}";
    }

    void situation(const char* label, const bit_set& X)
    {
        out << label << "xi=" << ensemble2S(X);
        noms_etapes(X);
        out << endl;
    }
    void evenements(const char* label, const bit_set& E)
    {
        out << label << ensemble2S(E);
        noms_variables(E);
        out << endl;
    }
    void evenements_deux_lignes(const char* label, const bit_set& E)
    {
        out << label << ensemble2S(E) << endl;
        noms_variables(E);
        out << endl;
    }
    void transitions(const char* label, const bit_set& T)
    {
        out << label << ensemble2S(T);
        numeros_transitions(T);
        out << endl;
    }

private:
    const tpen_BDD_fichier& chart;
    bool explain;
    std::ostream& out;
};

// A pending case of the search.
struct cas {
    // X is the situation, Ecp and Eca the events drawn so far as steps, Tcf the fired transitions,
    // Tcnf the unfireable ones, and V the valuation that holds the case's input condition.
    bit_set X;
    fronts Ecp, Eca;
    bit_set Tcf, Tcnf;
    valuation_rapide V;
};

} // namespace

// The literal search rebuilt on the tables, without the failure history.
int PFI_symbolique_rapide(tpe_tables_pfi& tables, const bit_set& X0, const bit_set& Ecp0, const bit_set& Eca0,
                          std::vector<evolution_rapide>& evolutions, std::set<int>* culprits, bool explain,
                          std::ostream& trace)
{
    tpen_BDD_fichier& chart = tables.chart;
    bddpp_manager* m = chart.man();
    // E fixes X0 for the whole run, since gardees_hors_X0 is computed from it once.
    const ensembles E(tables, X0);
    trace_rapide tr(chart, explain, trace);
    std::ostream& out = tr.flux();

    evolutions.clear();
    culprits->clear();
    valuation_rapide V(tables);
    bdd K = m->Bdd_one();
    int W = 0;
    if (tr)
        out << "demarrage PFI SYMBOLIQUE" << endl
            << "pre-iteration " << endl
            << "contexte booleen= " << tr.texte(K) << endl
            << "assertion generale= " << tr.texte(chart.bdd_assertion_generale()) << endl;

    // The valuation at the start of the reaction under the input condition C.
    auto depart = [&](valuation_rapide& U, const bdd& C) {
        // Every step variable gets a value, true for steps of X0 and false for all others; the
        // events and the condition C follow.
        for (int s = 0; s < tables.nb_etapes; ++s)
            U.affecte(tables.x[s], X0.test(s));
        pec_cond(U, Ecp0, true);
        pec_cond(U, Eca0, false);
        U.contraint_contexte(C);
    };
    bit_set X = X0;
    const fronts Ecp_depart = E.de_variables(Ecp0);
    const fronts Eca_depart = E.de_variables(Eca0);
    fronts Ecp = Ecp_depart;
    fronts Eca = Eca_depart;
    depart(V, K);
    bit_set Tcf(tables.nb_transitions);
    bit_set Tcnf = E.Tcnf(X0, Eca, V);
    bit_set Tpf = E.Tpf(X0, Ecp, V);
    if (tr) {
        out << "premier contexte" << endl << V;
        out << "xi=" << ensemble2S(X) << endl;
        tr.noms_etapes(X);
        out << endl;
        tr.evenements_deux_lignes("Ecp=", E.variables(Ecp));
        tr.evenements_deux_lignes("Eca=", E.variables(Eca));
        out << "Tcf=" << ensemble2S(Tcf) << endl << V;
        tr.transitions("Tcnf=", Tcnf);
        tr.transitions("Tpf=", Tpf);
    }

    std::deque<cas> en_attente;
    // Cases are taken from the front and added at the back, the same order as the literal queue.
    en_attente.push_back({X, Ecp, Eca, Tcf, Tcnf, V});

    while (!en_attente.empty()) {
        {
            // The front case is moved into the working variables before it is popped. reprend
            // takes its valuation's functions and clears the known values.
            cas& c = en_attente.front();
            X = std::move(c.X);
            Ecp = std::move(c.Ecp);
            Eca = std::move(c.Eca);
            Tcf = std::move(c.Tcf);
            Tcnf = std::move(c.Tcnf);
            V.reprend(std::move(c.V));
            en_attente.pop_front();
        }
        // K is read back from the case's own valuation, so a queued half resumes under its own
        // condition.
        K = V.contraintes_evol();
        Tpf = E.Tpf(X0, Ecp, V);
        bit_set Tsf = E.Tsf(X0, X, V);
        bit_set Tk = E.Tk(Tsf, Tcf, Tcnf, Ecp, Eca);
        if (tr) {
            out << endl << "depilement d'un contexte" << endl;
            tr.situation("", X);
            tr.evenements("Ecp=", E.variables(Ecp));
            tr.evenements("Eca=", E.variables(Eca));
            tr.transitions("Tcf=", Tcf);
            tr.transitions("Tcnf=", Tcnf);
            out << V << endl;
            tr.transitions("Tpf=", Tpf);
            tr.transitions("Tsf=", Tsf);
            tr.transitions("Tk=", Tk);
        }

        bool cycle = false;
        for (;;) {
            ++W;
            // Steps upstream of Tk leave, downstream ones enter, and steps of X0 whose RE and FE
            // variables are both present come back.
            X -= E.pre_de(Tk);
            X |= E.post_de(Tk);
            X |= E.restantes_actives(X0, Ecp);
            Tcf |= Tk;
            const fronts dEcp = E.delta_Ecp(Ecp, Tpf);
            // Tcnf is rebuilt before dEca, which is derived from it.
            Tcnf = E.Tcnf(X0, Eca, V);
            const fronts dEca = E.delta_Eca(Eca, Tcnf);
            // An empty increment would leave V unchanged, so the call is skipped.
            if (!dEcp.empty())
                pec_cond(V, E.variables(dEcp), true);
            if (!dEca.empty())
                pec_cond(V, E.variables(dEca), false);
            Ecp |= dEcp;
            Eca |= dEca;
            Tpf = E.Tpf(X0, Ecp, V);
            Tsf = E.Tsf(X0, X, V);
            Tk = E.Tk(Tsf, Tcf, Tcnf, Ecp, Eca);
            if (tr) {
                tr.situation("pre-conclusion: ", X);
                out << endl << "iteration " << W << endl;
                tr.transitions("Tcf=", Tcf);
                tr.transitions("Tcnf=", Tcnf);
                tr.evenements_deux_lignes("Ecp=", E.variables(Ecp));
                tr.evenements_deux_lignes("Eca=", E.variables(Eca));
                out << V;
                tr.transitions("Tpf=", Tpf);
                tr.transitions("Tsf=", Tsf);
                tr.transitions("Tk=", Tk);
            }

            // The same test as the literal search's intersection of Tk and Tcf.
            if (Tk.rencontre(Tcf)) {
                if (tr)
                    out << "intersection de Tk et de Tcf non vide ==> CYCLE !!!" << endl;
                cycle = true;
                break;
            }
            if (Tk.empty()) {
                const bdd Y = E.help_Tpf(X0, Ecp, Tcnf, Tcf, V);
                if (tr)
                    out << " suite de l'evolution depend de " << tr.texte(Y) << endl;
                if (!m->Bdd_is_zero_tautologic(Y)) {
                    // The copy is pushed first and its valuation is restricted in place to K and
                    // Y. A push at the back of a deque keeps references to its elements valid.
                    // This case continues under K and not Y.
                    en_attente.push_back({X, Ecp, Eca, Tcf, Tcnf, V});
                    valuation_rapide& V2 = en_attente.back().V;
                    const bdd KY = m->Bdd_and(K, Y);
                    V2.contraint_contexte(KY);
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
            // As in the literal search: after a split the new constraint may
            // have made more transitions count as firing.
            if (Tk.empty() && dEcp.empty() && dEca.empty() && E.delta_Ecp(Ecp, Tpf).empty())
                break;
        }

        if (tr)
            out << endl << " CONCLUSION FINALE :" << endl;
        // The same failure test: a cycle, or transitions neither fired nor unfireable.
        if (cycle || (Tcf | Tcnf) != tables.toutes_transitions) {
            if (!cycle && tr) {
                out << "NON PARTITION sur les ensembles Tcnf et Tcf" << endl;
                tr.transitions("Tcnf=", Tcnf);
                tr.transitions("Tcf=", Tcf);
            }
            // As in the literal search: forbidden inputs never come.
            std::vector<bdd> permis;
            const verdict_echec verdict = juge_cas_en_echec(chart, K, permis, tr ? &out : nullptr);
            // On a real failure the culprits are the same as in the literal search, converted to
            // an ordered set.
            if (verdict == ECHEC_AVERE) {
                *culprits = (cycle ? Tk & Tcf : tables.toutes_transitions - (Tcf | Tcnf)).to_set();
                if (tr)
                    out << "PFI_symbolique termine" << endl;
                return cycle ? PFI_CYCLE : PFI_INDETERMINISME;
            }
            for (const bdd& cube : permis) {
                valuation_rapide V0(tables);
                depart(V0, cube);
                // Each allowed cube restarts from X0 with the starting events and no transition
                // fired.
                const bit_set Tcnf0 = E.Tcnf(X0, Eca_depart, V0);
                en_attente.push_back({X0, Ecp_depart, Eca_depart, bit_set(tables.nb_transitions), Tcnf0, V0});
            }
            continue;
        }

        // Impulse outputs of every step activated during the reaction.
        evolution_rapide e{X, K, std::vector<bdd>(chart.nbr_outputs(), m->Bdd_zero())};
        for (int j = 0; j < tables.nb_etapes; ++j) {
            // A step's bit in Ecp.re means it was activated during the reaction. impulsions
            // already holds only its event outputs, with the output index first and the action
            // index second.
            if (!Ecp.re.test(j))
                continue;
            for (const std::pair<int, int>& impulsion : tables.impulsions[j]) {
                const bdd condition = tables.condition_action(j, impulsion.second);
                e.actions[impulsion.first] = m->Bdd_or(e.actions[impulsion.first], condition);
            }
        }
        evolutions.push_back(std::move(e));
        if (tr) {
            const evolution_rapide& f = evolutions.back();
            // A trans_instantanee is built here only to print the evolution in the literal
            // search's format.
            out << "contexte final : " << tr.texte(K) << endl
                << "  " << trans_instantanee(X0.to_set(), f.final.to_set(), f.actions.data(), f.cond, &chart) << endl;
        }
    }

    if (tr)
        out << "PFI_symbolique termine" << endl;
    // Reached only when every case ended stable or was dropped as forbidden.
    return PFI_STABLE;
}
