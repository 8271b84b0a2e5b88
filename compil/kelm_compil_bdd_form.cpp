// The BDD form of a chart: its variables, receptivities, assertions and
// action conditions as BDDs of one manager, and the text form of a BDD.
#include "kelm_compil.h"

#include "kelm_error.h"
#include "kelm_reporter.h"
#include "parse_exp_bdd.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Every refusal leaves through a kelm_error exception that carries the message to the caller.
[[noreturn]] void fatal(const String& message)
{
    throw kelm_error(message);
}

// Both message builders take the refused text, so parse_or_die serves receptivities and assertions
// alike.
String receptivity_message(const String& text)
{
    return "ERROR: the receptivity :\"" + text + "\" has an uncorrect syntax!\n" +
           "  --> break compilation processing ...\n";
}

String assertion_message(const String& text)
{
    return "ERROR: the assertion :\"" + text + "\" has an uncorrect syntax!\n" +
           "  --> break compilation processing ...\n";
}

} // namespace

// owned_chart is declared before source, so it is built first and source can point to the empty
// chart when chart is null. gardes is sized before the receptivities are built, because
// cree_table_bdd_recept writes gardes[t]. The manager comes first because every parse goes through
// it.
tpen_BDD_fichier::tpen_BDD_fichier(tpen_fichier* chart, const bdd_policy& policy)
    : owned_chart(chart ? nullptr : new tpen_fichier()), source(chart ? chart : owned_chart.get())
{
    gardes.assign(source->nbr_transitions(), 0);
    cree_bdd_manager(policy);
    cree_table_bdd_recept();
    cree_table_bdd_assertions();
    // Action conditions are parsed by the compilation; their ignored ends
    // are found here, without a BDD, so that both modes warn alike.
    for (const tpen_etape& etape : source->ma_table_etapes())
        for (const tpen_action& action : etape.actions)
            note_texte_ignore(action.condition);
}

std::set<int> tpen_BDD_fichier::ens_var_internes() const
{
    // RE and FE variables are both internal events and internal conditions, so the set union keeps
    // each index once.
    std::set<int> result = conditions_internes;
    result.insert(evenements_internes.begin(), evenements_internes.end());
    return result;
}

// A non-null pointer keeps the delegated constructor from making an empty chart, and ownership is
// taken only afterwards. If the delegated constructor throws, chart still owns and frees the
// chart.
tpen_BDD_fichier::tpen_BDD_fichier(std::unique_ptr<tpen_fichier> chart, const bdd_policy& policy)
    : tpen_BDD_fichier(chart.get(), policy)
{
    if (chart)
        owned_chart = std::move(chart);
}

tpen_BDD_fichier::~tpen_BDD_fichier() = default;

void tpen_BDD_fichier::cree_bdd_manager(const bdd_policy& policy)
{
    // Example, when every name is new: bool input a and step S1 give a=0, a_pre_=1, RES1=2,
    // FES1=3, XS1=4, RTLS1=5. Non-bool inputs get one variable each, as external events.
    manager.reset(new bddpp_manager(policy));
    // The index is taken from the variable created: a name met twice (two
    // inputs of one name) yields the variable that already exists.
    auto cree = [this](const String& name) {
        const bdd variable = manager->New_var_last(name);
        return static_cast<int>(manager->Bdd_if_index(variable));
    };
    for (const gt_declaration_variables& input : source->ma_table_inputs()) {
        if (input.typev() == "bool") {
            conditions_externes.insert(cree(input.nom()));
            conditions_internes.insert(cree(input.nom() + "_pre_"));
        } else {
            evenements_externes.insert(cree(input.nom()));
        }
    }
    for (const tpen_etape& etape : source->ma_table_etapes()) {
        const int re = cree("RE" + etape.nom);
        evenements_internes.insert(re);
        conditions_internes.insert(re);
        const int fe = cree("FE" + etape.nom);
        evenements_internes.insert(fe);
        conditions_internes.insert(fe);
        conditions_internes.insert(cree("X" + etape.nom));
        conditions_internes.insert(cree("RTL" + etape.nom));
    }
}

// Unknown names and ignored ends are noted only after a parse that succeeds; a refused text throws
// first.
bdd tpen_BDD_fichier::parse_or_die(const String& text, String (*message_of)(const String&))
{
    int prio = 0;
    int error = 0;
    const bdd f = manager->Parse_expression(text, &prio, &error);
    // The engine also reports through error the texts its pre-checks refuse
    // ("/", unbalanced parentheses): they stop the run like a syntax error.
    if (error != 0)
        fatal(message_of(text));
    note_noms_inconnus(text);
    note_texte_ignore(text);
    return f;
}

namespace {

String sans_blancs_autour(const String& text)
{
    // Only spaces are trimmed, and an all-blank text gives the empty string. Example: "  a and b "
    // gives "a and b".
    const size_t first = text.find_first_not_of(' ');
    if (first == String::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

void tpen_BDD_fichier::note_texte_ignore(const String& text)
{
    // lu is the text before the ignored tail. Example: a 10-character text with a 3-character
    // ignored tail keeps its first 7 characters, then trimmed. A text already noted is skipped,
    // compared on the whole expression.
    const String ignore = Parse_ignored_text(text);
    if (ignore.empty())
        return;
    for (const texte_ignore& known : ignores)
        if (known.expression == text)
            return;
    const String lu = my_before(text, static_cast<int>(text.size() - ignore.size()));
    ignores.push_back({text, sans_blancs_autour(lu), ignore});
}

void tpen_BDD_fichier::note_noms_inconnus(const String& text)
{
    // This is called right after a parse of text, so the names the manager reports belong to it.
    // The same name in two texts gives two pairs.
    for (const String& name : manager->Parse_unknown_names()) {
        const std::pair<String, String> entry(name, text);
        if (std::find(noms_inconnus.begin(), noms_inconnus.end(), entry) == noms_inconnus.end())
            noms_inconnus.push_back(entry);
    }
}

std::vector<std::pair<String, String>> tpen_BDD_fichier::noms_inconnus_a_signaler()
{
    // noms_inconnus_signales is a cursor into the list. Example: 3 pairs, and a first call returns
    // all 3 and moves the cursor to 3. If an action condition then adds one pair, the next call
    // returns only that pair.
    std::vector<std::pair<String, String>> fresh(noms_inconnus.begin() + noms_inconnus_signales, noms_inconnus.end());
    noms_inconnus_signales = noms_inconnus.size();
    return fresh;
}

void tpen_BDD_fichier::cree_table_bdd_recept()
{
    table_receptivites.clear();
    // One entry is pushed per transition in order, so index t of the table is transition t. Only
    // the first colon splits the guard from the condition.
    for (int t = 0; t < source->nbr_transitions(); ++t) {
        const String& text = source->ma_table_transitions()[t].receptivite;
        const int colon = find(text, ":");
        if (colon < 0) {
            // Without a colon, any text containing "=1" reads as constant 1 with no parse at all.
            // It is recorded in lues_un only when it is more than "=1" between spaces, and only
            // once.
            if (contains(text, "=1")) {
                table_receptivites.push_back(manager->Bdd_one());
                if (sans_blancs_autour(text) != "=1" &&
                    std::find(lues_un.begin(), lues_un.end(), text) == lues_un.end())
                    lues_un.push_back(text);
            } else
                table_receptivites.push_back(parse_or_die(text, receptivity_message));
            continue;
        }
        gardes[t] = 1;
        bdd garde = parse_or_die(my_before(text, colon), receptivity_message);
        bdd condition = parse_or_die(my_after(text, colon + 1), receptivity_message);
        // An empty or false part places no requirement.
        if (manager->Bdd_is_zero_tautologic(garde))
            garde = manager->Bdd_one();
        if (manager->Bdd_is_zero_tautologic(condition))
            condition = manager->Bdd_one();
        table_receptivites.push_back(manager->Bdd_and(garde, condition));
    }
}

void tpen_BDD_fichier::cree_table_bdd_assertions()
{
    table_assertions.clear();
    // The conjunction starts at 1 and takes in each assertion in chart order, so a chart without
    // assertions allows every input.
    assertion_generale = manager->Bdd_one();
    for (const String& text : source->ma_table_assertions()) {
        table_assertions.push_back(parse_or_die(text, assertion_message));
        assertion_generale = manager->Bdd_and(assertion_generale, table_assertions.back());
    }
}

void tpen_BDD_fichier::force_garde_transitions()
{
    // Only the guard flags change; the receptivities already built stay as they are.
    std::fill(gardes.begin(), gardes.end(), 1);
}

int tpen_BDD_fichier::transition_gardee(int t) const
{
    if (t < 0 || t >= static_cast<int>(gardes.size()))
        return 0;
    return gardes[t];
}

int tpen_BDD_fichier::nombre_variables() const
{
    return manager->Nb_vars();
}

String tpen_BDD_fichier::nom_variable(int i) const
{
    return manager->Name_var_by_index(i);
}

bdd tpen_BDD_fichier::bdd_variable(int i) const
{
    return manager->Bdd_var_by_index(i);
}

bdd tpen_BDD_fichier::bdd_receptivite_transition(int t) const
{
    // An out-of-range t gives a diagnostic and constant 0, so that transition reads as never
    // receptive.
    if (t < 0 || t >= static_cast<int>(table_receptivites.size())) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE 'bdd_receptivite_transition()':\nIDENT " + std::to_string(t) +
                          " DEMANDE");
        return manager->Bdd_zero();
    }
    return table_receptivites[t];
}

bdd tpen_BDD_fichier::bdd_assertion(int i) const
{
    if (i < 0 || i >= static_cast<int>(table_assertions.size()))
        return manager->Bdd_one();
    return table_assertions[i];
}

int tpen_BDD_fichier::ident_evenement_etape(int s, const char* prefix, const char* query) const
{
    if (s < 0 || s >= source->nbr_etapes()) {
        kelm_internal_failure(String("ERREUR INTERNE 2 D'ACCES DANS '") + query + "()'\nacces a l'etape " +
                              std::to_string(s) + " avec seulement " + std::to_string(source->nbr_etapes()) +
                              " etapes!\n");
    }
    // The index is found by the name that cree_bdd_manager gave, so the prefixes must match those
    // used there.
    return static_cast<int>(manager->Index_var_by_name(prefix + source->ma_table_etapes()[s].nom));
}

int tpen_BDD_fichier::ident_garde_RE_etape(int s) const
{
    return ident_evenement_etape(s, "RE", "ident_garde_RE_etape");
}

int tpen_BDD_fichier::ident_garde_FE_etape(int s) const
{
    return ident_evenement_etape(s, "FE", "ident_garde_FE_etape");
}

int tpen_BDD_fichier::ident_cond_X_etape(int s) const
{
    // Out of range, this reports a diagnostic and returns 0 instead of going through
    // kelm_internal_failure.
    if (s < 0 || s >= source->nbr_etapes()) {
        report_diagnostic("ERREUR INTERNE 2 D'ACCES DANS 'ident_cond_X_etape()'");
        return 0;
    }
    return static_cast<int>(manager->Index_var_by_name("X" + source->ma_table_etapes()[s].nom));
}

std::set<int> tpen_BDD_fichier::ens_ident_etape_by_RE(const std::set<int>& V) const
{
    std::set<int> result;
    for (int s = 0; s < source->nbr_etapes(); ++s)
        if (V.count(ident_garde_RE_etape(s)))
            result.insert(result.end(), s);
    return result;
}

std::set<int> tpen_BDD_fichier::ens_ident_etape_by_FE(const std::set<int>& V) const
{
    std::set<int> result;
    for (int s = 0; s < source->nbr_etapes(); ++s)
        if (V.count(ident_garde_FE_etape(s)))
            result.insert(result.end(), s);
    return result;
}

std::set<int> tpen_BDD_fichier::ens_ident_FEk_post_transition(int t) const
{
    std::set<int> result;
    for (int s : source->ens_ident_post_transition(t)) {
        if (s < 0 || s >= source->nbr_etapes()) {
            report_diagnostic("ERREUR INTERNE 2 D'ACCES DANS 'ens_ident_FEk_post_transition()'");
            // A downstream step outside the table puts 0 into the set after the diagnostic.
            result.insert(0);
        } else {
            result.insert(ident_garde_FE_etape(s));
        }
    }
    return result;
}

bdd tpen_BDD_fichier::bdd_cond_action(int s, int k)
{
    if (s < 0 || s >= source->nbr_etapes()) {
        report_diagnostic("PROBLEME DANS L'UTILISATION DE `cond_action()':\nIDENT ETAPE " + std::to_string(s) +
                          " DEMANDE");
        return manager->Bdd_zero();
    }
    // The step's action list is copied, and the k-th action is reached by walking it. Ignored ends
    // are not noted here, because the constructor has already noted them for every action
    // condition.
    const std::list<tpen_action> actions = source->ma_table_etapes()[s].actions;
    if (k < 0 || k >= static_cast<int>(actions.size())) {
        report_diagnostic("PROBLEME INTERNE DANS L'UTILISATION DE `cond_action()':\nIDENT ACTION " + std::to_string(k) +
                          " DEMANDE");
        return manager->Bdd_zero();
    }
    const String text = std::next(actions.begin(), k)->condition;
    int prio = 0;
    int error = 0;
    const bdd f = manager->Parse_expression(text, &prio, &error);
    if (error != 0)
        fatal("ERROR about the step :\"" + source->ma_table_etapes()[s].nom + "\":\n    action post-condition \"" +
              text + "\" is unknown ...\n\n" + "  --> break compilation processing ...\n");
    note_noms_inconnus(text);
    return f;
}

String tpen_BDD_fichier::ecrit_cofacteur(const bdd& g, int mode, const String& prefix, const String& suffix) const
{
    bddpp_manager* m = g.manager_ref();
    const String text = bddtoString(g, mode, prefix, suffix);
    // A single variable or negated variable is written bare. Anything else gets parentheses, so
    // its inner "or" stays under the enclosing "and".
    if (m->Bdd_is_var(g) || m->Bdd_is_negvar(g))
        return text;
    return "(" + text + ")";
}

String tpen_BDD_fichier::bddtoString(const bdd& f, int mode, const String& prefix, const String& suffix) const
{
    bddpp_manager* m = f.manager_ref();
    if (!m || !f.node())
        return "";
    if (m->Bdd_is_zero_tautologic(f))
        return mode == 1 ? "not tick" : "0";
    if (m->Bdd_is_one_tautologic(f))
        return mode == 1 ? "tick" : "1";
    // Shannon expansion on the top variable, with H its then-branch and L its else-branch.
    // Example: a and b gives H=b, L=0, so "a and b". a or b gives H=1, L=b, so "a or not a and b".
    // not a gives H=0, L=1, so "not a". The mode affects only the constants.
    const String name = prefix + m->Name_var_by_index(m->Bdd_if_index(f)) + suffix;
    const bdd H = m->Bdd_then(f);
    const bdd L = m->Bdd_else(f);
    String text;
    if (!m->Bdd_is_zero_tautologic(H)) {
        text = name;
        if (!m->Bdd_is_one_tautologic(H))
            text += " and " + ecrit_cofacteur(H, mode, prefix, suffix);
        if (!m->Bdd_is_zero_tautologic(L)) {
            text += " or not " + name;
            if (!m->Bdd_is_one_tautologic(L))
                text += " and " + ecrit_cofacteur(L, mode, prefix, suffix);
        }
    } else if (m->Bdd_is_one_tautologic(L)) {
        text = "not " + name;
    } else {
        text = "not " + name + " and " + ecrit_cofacteur(L, mode, prefix, suffix);
    }
    return text;
}
