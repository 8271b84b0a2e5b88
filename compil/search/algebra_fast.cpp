// The fast algebra of the stability search: tables of the chart computed
// once, words of bits instead of ordered sets, and a valuation that visits
// only the receptivities that read the variable just valued.
#include "algebra_fast.h"

#include "search_cases.h"

using std::endl;

// ---------------------------------------------------------------- tables

tpe_tables_pfi::tpe_tables_pfi(tpen_BDD_fichier& chart)
    : chart(chart), nb_etapes(chart.chart().nbr_etapes()), nb_transitions(chart.chart().nbr_transitions()),
      nb_variables(chart.nombre_variables()), gardees(nb_transitions), toutes_transitions(nb_transitions),
      toutes_etapes(nb_etapes), lecteurs_max((size_t(64) << 20) / (nb_transitions / 8 + 128))
{
    bddpp_manager* m = chart.man();
    // Any pre or post step outside 0..nb_etapes-1 clears coherent; the set is built and stored
    // either way, so that pre and post keep one entry per transition.
    auto etapes_de = [this](const std::set<int>& steps) {
        for (int s : steps)
            if (s < 0 || s >= nb_etapes)
                coherent = false;
        return bit_set::of(nb_etapes, steps);
    };
    // re, fe and x are indexed by step number: re[s] is the id of the RE variable of step s, and
    // the same holds for FE and X.
    for (int s = 0; s < nb_etapes; ++s) {
        toutes_etapes.set(s);
        re.push_back(chart.ident_garde_RE_etape(s));
        fe.push_back(chart.ident_garde_FE_etape(s));
        x.push_back(chart.ident_cond_X_etape(s));
    }
    // lecteurs is indexed by variable id. Transitions are appended in increasing t, so each reader
    // list comes out sorted, with one entry per variable that the receptivity reads.
    lecteurs.resize(nb_variables);
    for (int t = 0; t < nb_transitions; ++t) {
        toutes_transitions.set(t);
        pre.push_back(etapes_de(chart.chart().ens_ident_pre_transition(t)));
        post.push_back(etapes_de(chart.chart().ens_ident_post_transition(t)));
        const std::set<int> rivals = chart.chart().ens_ident_post_pre_transitions(t);
        for (int r : rivals)
            if (r < 0 || r >= nb_transitions)
                coherent = false;
        rivaux.push_back(bit_set::of(nb_transitions, rivals));
        gardee.push_back(chart.transition_gardee(t) ? 1 : 0);
        if (gardee.back())
            gardees.set(t);
        for (long v : m->set_of_index_depend_on(chart.bdd_receptivite_transition(t)))
            lecteurs[v].push_back(t);
    }
    // The variable ids are checked before they are used as indexes below; each loop that indexes
    // by re[s] or fe[s] stops as soon as coherent is false.
    for (int s = 0; s < nb_etapes; ++s)
        for (int v : {re[s], fe[s], x[s]})
            if (v < 0 || v >= nb_variables)
                coherent = false;
    variables_re = bit_set(nb_variables);
    variables_fe = bit_set(nb_variables);
    for (int s = 0; coherent && s < nb_etapes; ++s) {
        variables_re.set(re[s]);
        variables_fe.set(fe[s]);
    }
    // aval_de[s] gets t when s is a pre step of t, so it holds the transitions leaving s.
    // amont_de[s] gets t when s is a post step of t, so it holds the transitions entering s.
    aval_de.assign(nb_etapes, bit_set(nb_transitions));
    amont_de.assign(nb_etapes, bit_set(nb_transitions));
    for (int t = 0; t < nb_transitions; ++t) {
        pre[t].for_each([&](int s) { aval_de[s].set(t); });
        post[t].for_each([&](int s) { amont_de[s].set(t); });
    }
    for (int t = 0; t < nb_transitions; ++t) {
        pre_mots.emplace_back(pre[t]);
        post_mots.emplace_back(post[t]);
        rivaux_mots.emplace_back(rivaux[t]);
    }
    for (int s = 0; s < nb_etapes; ++s)
        aval_de_mots.emplace_back(aval_de[s]);
    // Each step has its own RE and FE variables; a chart where two share one
    // stays with the literal search.
    etape_par_re.assign(nb_variables, -1);
    etape_par_fe.assign(nb_variables, -1);
    // A second step claiming a variable that is already mapped clears coherent. For example, with
    // re[0] = 5 and re[1] = 5, step 1 finds etape_par_re[5] == 0.
    for (int s = 0; coherent && s < nb_etapes; ++s) {
        for (auto p : {std::make_pair(&etape_par_re, re[s]), std::make_pair(&etape_par_fe, fe[s])}) {
            if ((*p.first)[p.second] >= 0)
                coherent = false;
            (*p.first)[p.second] = s;
        }
    }
    // A variable that is the RE of one step and the FE of another also clears coherent, so
    // de_variables can map each variable to exactly one side and one step.
    for (int v = 0; v < nb_variables; ++v)
        if (etape_par_re[v] >= 0 && etape_par_fe[v] >= 0)
            coherent = false;

    // Ids outside the variable range are skipped, so interne_par_id and variables_internes are
    // only written in range; other entries of variables_internes stay default-constructed.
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
    // Only actions whose output has type "event" are kept, as (output id, action index) pairs, in
    // action order.
    for (int s = 0; s < nb_etapes; ++s)
        for (int k = 0; k < chart.chart().nbr_actions(s); ++k) {
            const int o = chart.chart().ident_output(s, k);
            if (o < 0 || o >= chart.chart().nbr_outputs())
                coherent = false;
            else if (chart.chart().type_output(o) == "event")
                impulsions[s].emplace_back(o, k);
        }
}

// The key is the node together with its link type, so f and its negation are cached apart. The
// stored copy of residuelle keeps the node alive, so its address cannot be reused by another
// function while the entry exists.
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

// The chart is asked for the condition only on the first call for (s, k); later calls return the
// stored BDD.
bdd tpe_tables_pfi::condition_action(int s, int k)
{
    auto found = cache_actions.find({s, k});
    if (found != cache_actions.end())
        return found->second;
    const bdd condition = chart.bdd_cond_action(s, k);
    cache_actions.emplace(std::make_pair(s, k), condition);
    return condition;
}

// The slot comes from mixing both node addresses with both link types. masque is the table size
// minus one, and the size is a power of two, so the final & gives an index in range.
size_t tpe_tables_pfi::position(const bdd& f, const bdd& c, size_t masque)
{
    uint64_t h = reinterpret_cast<uintptr_t>(f.node()) * 0x9E3779B97F4A7C15u;
    h ^= (reinterpret_cast<uintptr_t>(c.node()) + static_cast<uint64_t>(f.link_type() * 2 + c.link_type() + 3))
         * 0xC2B2AE3D27D4EB4Fu;
    return static_cast<size_t>(h ^ h >> 29) & masque;
}

// A table larger than the new limit is replaced at once by an empty one of exactly slots entries.
// slots must be a power of two because restreint and position mask with size - 1.
void tpe_tables_pfi::limite_memoires(size_t slots, size_t lecteurs)
{
    restrictions_max = slots;
    lecteurs_max = lecteurs;
    if (restrictions.size() > slots) {
        std::vector<restriction>(slots).swap(restrictions);
        restrictions_pleines = 0;
    }
    if (cache_lecteurs.size() > lecteurs)
        cache_lecteurs.clear();
}

void tpe_tables_pfi::agrandit_restrictions()
{
    // Past its largest size the table starts again empty: a large cell asks
    // millions of restrictions once each, and the chart's manager is not
    // collected while it searches, so that a restriction asked again makes
    // no new node.
    if (restrictions.size() >= restrictions_max) {
        // At its largest size the table is emptied in place, which keeps its power-of-two size and
        // resets the count of full slots.
        std::vector<restriction>(restrictions.size()).swap(restrictions);
        restrictions_pleines = 0;
        return;
    }
    // After the swap, anciennes holds the old entries and restrictions is the empty table of twice
    // the size; each old entry is reinserted by linear probing.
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

// This is a linear-probing lookup. A miss stops at an empty slot, and the new result is stored
// there. The table grows when more than half of it is full: 1024 slots grow to 2048 on the 513th
// insertion, since 513 * 2 > 1024. At least half the slots therefore stay empty, so the probe
// always ends.
bdd tpe_tables_pfi::restreint(const bdd& f, const bdd& c)
{
    const size_t masque = restrictions.size() - 1;
    size_t k = position(f, c, masque);
    for (;; k = (k + 1) & masque) {
        const restriction& e = restrictions[k];
        if (!e.f.node())
            break;
        // Both node and link type are compared for f and c, so a function and its negation never
        // share an entry.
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

// The cache is keyed by node only: f and its negation read the same variables, so they may share
// one set. The returned reference lives until a later call clears the cache.
const bit_set& tpe_tables_pfi::lecteurs_de(const bdd& f)
{
    auto found = cache_lecteurs.find(f.node());
    if (found != cache_lecteurs.end())
        return found->second.second;
    // No set of this table is in use between two calls: it may start again
    // empty.
    if (cache_lecteurs.size() >= lecteurs_max)
        cache_lecteurs.clear();
    bit_set lus(nb_transitions);
    // indices_lus is a buffer reused across calls; the result is the union of the reader lists of
    // each variable that f reads.
    chart.man()->Indices_depend_on(f, indices_lus);
    for (long v : indices_lus)
        for (int t : lecteurs[v])
            lus.set(t);
    return cache_lecteurs.emplace(f.node(), std::make_pair(f, lus)).first->second.second;
}

// ---------------------------------------------------------------- valuation

valuation_rapide::valuation_rapide(tpe_tables_pfi& tables)
    : tables(&tables), connus(tables.nb_variables), vrais(tables.nb_variables), a_un(tables.nb_transitions),
      a_zero(tables.nb_transitions), contraintes(tables.chart.man()->Bdd_one()),
      assertion(tables.chart.bdd_assertion_generale())
{
    // Each receptivity is classified at once, so constant ones are receptive or non-receptive
    // before any value is learned.
    for (int t = 0; t < tables.nb_transitions; ++t) {
        receptivites.push_back(tables.chart.bdd_receptivite_transition(t));
        classe(t);
    }
}

// Only the values are dropped. The residual receptivities, their classification and the assertion
// are copied, since decided values are already substituted into them.
valuation_rapide::valuation_rapide(const valuation_rapide& other)
    : tables(other.tables), connus(other.tables->nb_variables), vrais(other.tables->nb_variables),
      a_un(other.a_un), a_zero(other.a_zero), receptivites(other.receptivites), contraintes(other.contraintes),
      assertion(other.assertion)
{
}

valuation_rapide& valuation_rapide::operator=(const valuation_rapide& other)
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

valuation_rapide& valuation_rapide::operator=(valuation_rapide&& other)
{
    tables = other.tables;
    connus = bit_set(tables->nb_variables);
    vrais = bit_set(tables->nb_variables);
    a_un = std::move(other.a_un);
    a_zero = std::move(other.a_zero);
    receptivites = std::move(other.receptivites);
    contraintes = std::move(other.contraintes);
    assertion = std::move(other.assertion);
    return *this;
}

// An id out of range is ignored. Only transitions listed as readers of v whose current residual
// still awaits v are evaluated again; evalue then substitutes every known variable, not only v.
void valuation_rapide::affecte(int v, bool value)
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

// The input constraint restricts the undecided readers of C and the assertion, and it is
// accumulated into contraintes. When the restricted assertion is a cube, it also restricts the
// undecided readers of its own variables.
void valuation_rapide::contraint_contexte(const bdd& C)
{
    bddpp_manager* m = tables->chart.man();
    restreint_indecises(tables->lecteurs_de(C), C);
    contraintes = m->Bdd_and(contraintes, C);
    assertion = tables->restreint(assertion, C);
    if (m->Bdd_is_cube(assertion)) {
        const bdd A = assertion;
        restreint_indecises(tables->lecteurs_de(A), A);
    }
}

void valuation_rapide::put(std::ostream& out) const
{
    ecrit_valuations(out, tables->chart, receptivites, contraintes, assertion);
}

// The loop visits readers that are in neither a_un nor a_zero, one 64-bit word at a time. bits &=
// bits - 1 clears the lowest set bit. For example, word 1 holding 0b1010 yields t = 65, then t =
// 67.
void valuation_rapide::restreint_indecises(const bit_set& lecteurs, const bdd& C)
{
    for (int k = 0; k < lecteurs.word_count(); ++k)
        for (uint64_t bits = lecteurs.word(k) & ~(a_un.word(k) | a_zero.word(k)); bits; bits &= bits - 1) {
            const int t = k * 64 + __builtin_ctzll(bits);
            receptivites[t] = tables->restreint(receptivites[t], C);
            classe(t);
        }
}

// A residual is constant when its node is the one node. Link type 1 marks it as 1, so it goes in
// a_un; any other link type marks it as 0, so it goes in a_zero. A non-constant residual is in
// neither set.
void valuation_rapide::classe(int t)
{
    const bdd& r = receptivites[t];
    a_un.reset(t);
    a_zero.reset(t);
    if (r.node() == tables->chart.man()->Bdd_node_one())
        (r.link_type() == 1 ? a_un : a_zero).set(t);
}

// The cube is the conjunction of one literal per known variable that f reads, negated when the
// value is false. When no known variable is read, the cube stays 1.
bdd valuation_rapide::evalue(const bdd& f) const
{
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

std::ostream& operator<<(std::ostream& out, const valuation_rapide& V)
{
    V.put(out);
    return out;
}

// ---------------------------------------------------------------- algebra

fronts algebre_rapide::de_variables(const bit_set& V) const
{
    // Only bits that are RE or FE variables are mapped to their steps; any other variable in V is
    // dropped.
    fronts F{bit_set(tb->nb_etapes), bit_set(tb->nb_etapes)};
    (V & tb->variables_re).for_each([&](int v) { F.re.set(tb->etape_par_re[v]); });
    (V & tb->variables_fe).for_each([&](int v) { F.fe.set(tb->etape_par_fe[v]); });
    return F;
}

bit_set algebre_rapide::variables(const fronts& F) const
{
    bit_set result(tb->nb_variables);
    F.re.for_each([&](int s) { result.set(tb->re[s]); });
    F.fe.for_each([&](int s) { result.set(tb->fe[s]); });
    return result;
}

int PFI_symbolique_rapide(tpe_tables_pfi& tables, const bit_set& X0, const bit_set& Ecp0, const bit_set& Eca0,
                          std::vector<evolution_rapide>& evolutions, std::set<int>* culprits, bool explain,
                          std::ostream& trace)
{
    // The RE and FE variable sets are turned into per-step fronts before the generic search runs.
    // This mapping relies on tables whose utilisables() is true.
    algebre_rapide a(tables);
    return recherche_stabilite(a, X0, a.de_variables(Ecp0), a.de_variables(Eca0), evolutions, culprits, explain,
                               trace);
}
