// The BDD engine of kelm: reduced ordered binary decision diagrams with
// complemented else edges, held by a manager with named variables.
//
// A function is a pair (link, node): link +1 is normal, -1 the complement.
// The single constant node stands for 1 under link +1 and for 0 under -1.
// Every function is held through a `bdd` handle, which counts a reference on
// its node; nodes whose count falls to 0 stay in the unique table until the
// next Bdd_gc. Node global ids are printed by the writers, so every operation
// creates its nodes in one fixed order.
//
// Messages go to standard error; an internal inconsistency throws the
// kelm_error (standard error only, status 1) that ends the run.
#ifndef KELM_BDDPP_H
#define KELM_BDDPP_H

#include "Stringpp.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class bddpp_manager;
class bdd;
class Tdd;
class bdd_unique_table;
class bdd_support_cache;
class bdd_computed_table;
struct bdd_covers_memo;
struct bdd_writer_covers;
// A list of cubes, each as its literals (variable id * 2 + value), one
// cube after the other: ends[k] is where the k-th cube's literals end.
struct bdd_cube_lists {
    std::vector<uint32_t> literals;
    std::vector<size_t> ends;
};

// The algorithms a manager runs. `literal` is the reference: and/or without
// a table of computed results, the full ternary tree for prime implicants,
// collection by passes over the sorted table. `fast` memoises and uses other
// cover algorithms where no node number can be seen, and gives the same
// functions, node global ids, node counts and cube lists, except the prime
// implicants past the walk budget (see Bdd_prime_implicants).
enum class bdd_engine { literal, fast };

// How one manager computes: the engine's algorithms, and whether some output
// reads the manager's node numbers or node count after its covers are
// computed. While they are not observed, the fast engine may reach the same
// functions and cube lists through other intermediate nodes.
struct bdd_policy {
    bdd_engine engine = bdd_engine::fast;
    bool node_numbers_observed = true;

    bool fast() const { return engine == bdd_engine::fast; }
    // The fast engine may create other nodes than the literal algorithms.
    bool free_nodes() const { return fast() && !node_numbers_observed; }
};

// Bytes that one manager holds, by part (Memory_use): what the memory limit
// counts.
struct bdd_memory_use {
    size_t nodes = 0;          // nodes in the unique table
    size_t node_bytes = 0;     // the node objects
    size_t table_bytes = 0;    // the unique table
    size_t support_bytes = 0;  // supports kept for dependency queries
    size_t computed_bytes = 0; // the table of computed and/or results
    size_t cover_bytes = 0;    // remembered prime implicants and covers
    size_t total() const { return node_bytes + table_bytes + support_bytes + computed_bytes + cover_bytes; }
};
// Called, when set, every 2^16 node creations, before each collection and
// at a manager's end: a measuring program follows managers' memory with it.
enum class bdd_memory_event { growth, collection, end };
using bdd_memory_observer = void (*)(const bddpp_manager& manager, bdd_memory_event event);
void Bdd_set_memory_observer(bdd_memory_observer observer);

// A sum of products (a list of cubes), or any ordered list of functions.
using bdd_list = std::vector<bdd>;

// Names that one target file writes in place of a variable's name (a name
// that is a reserved word of the file's language): stored name -> written name.
using bdd_written_names = std::map<String, String>;

// One node of a diagram. Only the engine changes its fields; other code reads
// them through the accessors (writers print global ids, for instance).
class bdd_node {
public:
    bdd_node();
    bdd_node(bddpp_manager* manager, long global_id, long var_id, int refs, int else_link, bdd_node* then_node,
             bdd_node* else_node);
    ~bdd_node();
    bdd_node(const bdd_node&) = delete;
    bdd_node& operator=(const bdd_node&) = delete;

    bool operator==(const bdd_node& other) const;
    bool operator!=(const bdd_node& other) const;

    bddpp_manager* get_manager() const { return manager; }
    // The unique-table key of the node as bdd_node_signature gives it.
    int64_t get_signature() const;
    // -1 for the constant node.
    long get_var_id() const { return var_id; }
    long get_local_id() const { return local_id; }
    long get_global_id() const { return global_id; }
    int get_mark() const { return mark; }
    int get_refs() const { return refs; }
    int get_else_link() const { return else_link; }
    bdd_node* get_then_node() const { return then_node; }
    bdd_node* get_else_node() const { return else_node; }
    bool is_constant() const { return var_id == -1; }

    // Structural check of the diagram below this node: children present and
    // deeper in the order, signature not negative.
    int is_correct() const;

    // Nodes are taken from and given back to a pool: creating and freeing
    // them is the engine's most frequent allocation.
    static void* operator new(size_t size);
    static void operator delete(void* p);

private:
    friend class bddpp_manager;
    friend class bdd;
    friend class bdd_unique_table;

    // A node is a few dozen bytes: long charts hold millions. Its support
    // is not stored (bddpp_manager::support_of) and its signature is
    // computed from its children. What a lookup in the unique table reads
    // comes first.
    bdd_node* then_node;
    bdd_node* else_node;
    int32_t var_id;
    int8_t else_link;
    int8_t mark;
    int32_t global_id;
    int32_t refs;
    int32_t local_id;
    // The last walk of the manager that met this node (support walks).
    mutable uint32_t visit;
    bddpp_manager* manager;
};

// The 64-bit signature of a node: variable id in bits 41 and up, then child's
// global id in bits 21-40, else child's in bits 1-20, bit 0 set for a normal
// else edge. Fields overlap once global ids reach 2^20; the unique table is
// keyed by the full tuple instead, and the signature only serves the
// statistics and the correctness check. var_id -1 or -3 gives var_id itself.
int64_t bdd_node_signature(long var_id, int else_link, const bdd_node* then_node, const bdd_node* else_node);

// Handle on a function of one manager; copying counts a reference.
class bdd {
public:
    bdd() : manager(nullptr), link(0), node_ptr(nullptr) {}
    explicit bdd(bddpp_manager* manager) : manager(manager), link(0), node_ptr(nullptr) {}
    bdd(bddpp_manager* manager, int link, bdd_node* node) : manager(manager), link(link), node_ptr(node)
    {
        if (node_ptr)
            node_ptr->refs++;
    }
    // Inline: handles are copied and dropped more than anything else.
    bdd(const bdd& other) : manager(other.manager), link(other.link), node_ptr(other.node_ptr)
    {
        if (node_ptr)
            node_ptr->refs++;
    }
    bdd& operator=(const bdd& other)
    {
        manager = other.manager;
        link = other.link;
        if (other.node_ptr != node_ptr) {
            if (node_ptr)
                node_ptr->refs--;
            node_ptr = other.node_ptr;
            if (node_ptr)
                node_ptr->refs++;
        }
        return *this;
    }
    ~bdd()
    {
        if (node_ptr)
            node_ptr->refs--;
    }

    bddpp_manager* manager_ref() const { return manager; }
    int link_type() const { return link; }
    bdd_node* node() const { return node_ptr; }
    // Global id of the node, -1 for an empty handle.
    long global_id() const;
    // Equality of (manager, link, node): equality of functions within a manager.
    bool operator==(const bdd& other) const;
    bool operator!=(const bdd& other) const;


private:
    bddpp_manager* manager;
    int link;
    bdd_node* node_ptr;
};

// "adr manager= ..., link type =..., adr node= ..., node signature: ..."
std::ostream& operator<<(std::ostream& out, const bdd& f);

// Version of the engine ("4.8").
String Bdd_version();

// f of manager src rebuilt in manager dst over the variables of the same
// names; a name missing in dst is appended to dst's order.
bdd Bdd_isomorphe_by_name(bddpp_manager* dst, bddpp_manager* src, const bdd& f);

// Ternary decision tree (then, else and don't-care children) from which the
// prime implicants are collected. Not shared: its size is 3^(variables).
class Tdd {
public:
    Tdd(bddpp_manager* manager, const bdd& f);
    ~Tdd();
    Tdd(const Tdd&) = delete;
    Tdd& operator=(const Tdd&) = delete;

    // Adds to list the implicants found below this tree under cube.
    void Bdd_implicants_loc(const bdd& cube, bdd_list& list) const;
    // Debugging dump ("if ", "else if !", "dont care").
    void Print_bdd_structure(std::ostream& out, int indent) const;

    bddpp_manager* manager;
    bdd top;
    Tdd* then_child;
    Tdd* else_child;
    Tdd* dont_care_child;
};

class bddpp_manager {
public:
    explicit bddpp_manager(const bdd_policy& policy = bdd_policy());
    // A fresh manager with the variables (names and order) and the policy of
    // other, no other node.
    explicit bddpp_manager(bddpp_manager* other);
    ~bddpp_manager();
    bddpp_manager(const bddpp_manager&) = delete;
    bddpp_manager& operator=(const bddpp_manager&) = delete;

    // ---- Variables (index = position in the order, 0 at the top; id = creation number)
    int Nb_vars() const { return nb_vars; }
    // Allocated length of the per-variable arrays (16, doubled when full).
    int Capacity() const { return capacity; }
    int Gc_calls() const { return gc_calls; }
    // Number of entries of the unique table.
    long Map_size() const;

    // The manager's policy, the one thing every layer asks to choose an
    // algorithm. A manager made from another takes the other's policy.
    const bdd_policy& Policy() const { return policy; }
    void Set_policy(const bdd_policy& p) { policy = p; }
    // Declares whether some output reads this manager's node numbers (global
    // ids printed, Bdd_total_size) after its covers are computed. While none
    // does, the fast engine may compute prime implicants and covers through
    // other intermediate functions; the cube lists stay the same (except past
    // the walk budget, see Bdd_prime_implicants).
    void Set_node_numbers_observed(bool observed) { policy.node_numbers_observed = observed; }

    bdd_node* New_node_var_last(const String& name);
    bdd_node* New_node_var_before(long index, const String& name);
    bdd_node* New_node_var_after(long index, const String& name);
    bdd New_var_last(const String& name);
    bdd New_var_before(long index, const String& name);
    bdd New_var_after(long index, const String& name);
    bdd New_var_before(const bdd& v, const String& name);
    bdd New_var_after(const bdd& v, const String& name);

    bdd Bdd_var_by_id(long id);
    bdd Bdd_var_by_index(long index);
    bdd Bdd_var_by_name(const String& name);
    long Id_var_by_name(const String& name) const;
    long Index_var_by_name(const String& name) const;
    long Bdd_if_id(const bdd& f) const;
    long Bdd_if_index(const bdd& f) const;
    // Position of a node's variable: -1 for the constant, -3 without manager.
    long Bdd_node_index(const bdd_node* node) const;
    // Positive literal of f's top variable.
    bdd Bdd_if(const bdd& f);
    String Name_var_by_id(long id) const;
    String Name_var_by_index(long index) const;
    String Name_var_by_bdd(const bdd& f) const;

    void Change_name_by_id(long id, const String& name);
    void Change_name_by_index(long index, const String& name);
    void Rename_var(const String& new_name, const String& old_name);
    void Replace_char_in_all_names(char c, char d);
    void No_begin_underscore_name();

    // ---- Constants and connectives
    bdd Bdd_one();
    bdd Bdd_zero();
    bdd_node* Bdd_node_one() const { return one_node; }
    bdd Bdd_not(const bdd& f);
    bdd Bdd_and(const bdd& f, const bdd& g);
    bdd Bdd_or(const bdd& f, const bdd& g);
    // The disjunction of parts (0 when empty), neighbours joined level by
    // level so that no operand grows with their number before the last
    // levels; parts is used as scratch. Creates other nodes than a sum from
    // left to right: for automata whose node numbers are not observed.
    bdd Bdd_or_by_halves(std::vector<bdd>& parts);
    bdd Bdd_ite(const bdd& f, const bdd& g, const bdd& h);
    // f is the variable at index under link (index -1: the constant node).
    bdd Bdd_ite(int link, long index, const bdd& g, const bdd& h);
    // The conjunction and the disjunction of (a, x) and (b, y), with a table
    // of computed results under the fast engine; link receives the link of
    // the returned node.
    bdd_node* Bdd_and(int a, bdd_node* x, int b, bdd_node* y, int& link);
    bdd_node* Bdd_or(int a, bdd_node* x, int b, bdd_node* y, int& link);

    // Cofactors of the top variable; a constant ends the process.
    bdd Bdd_then(const bdd& f);
    bdd Bdd_else(const bdd& f);

    int Bdd_is_var(const bdd& f) const;
    int Bdd_is_negvar(const bdd& f) const;
    int Bdd_is_tautology(const bdd& f) const;
    int Bdd_is_tautology(const bdd& f, int v) const;
    int Bdd_is_one_tautologic(const bdd& f) const;
    int Bdd_is_zero_tautologic(const bdd& f) const;

    // ---- Unique table
    // Node of the variable at index with children (a, T) and (b, E); link is
    // multiplied by the link under which the caller must hold the result.
    bdd_node* Find_or_create_bdd_node(long index, int a, int b, bdd_node* T, bdd_node* E, int& link);
    void Map_integrate(bdd_node* node);
    void Map_suppress(bdd_node* node);

    // ---- Memory, statistics, walks
    // Bytes held by the manager: its nodes, its unique table, the supports it
    // keeps, its table of computed results and its remembered covers
    // (Memory_use().total()). Node creation past the limit ends the process
    // with a message: the engine keeps every intermediate node until Bdd_gc,
    // so some valid texts would otherwise take all the machine's memory.
    size_t Node_memory() const;
    bdd_memory_use Memory_use() const;
    size_t Node_memory_limit() const { return node_memory_limit; }
    void Set_node_memory_limit(size_t bytes) { node_memory_limit = bytes; }
    static const size_t default_node_memory_limit = size_t(2) << 30;
    void Bdd_gc();
    // 2 plus the number of nodes created so far; collection does not lower it.
    int Bdd_total_size() const { return next_global_id; }
    void Bdd_stats(std::ostream& out);
    // Does not reorder: writes its notice "bddpp_manager::Bdd_var_reorder(void)
    // A FAIRE" on standard error and returns, the order unchanged.
    void Bdd_var_reorder();
    String Bdd_version() const;

    void Bdd_clear_marks(bdd_node* node);
    void Bdd_clear_marks(const bdd& f);
    void Bdd_global_clear_marks();
    long Bdd_incremental_id(bdd_node* node, long first);
    long Bdd_node_size(bdd_node* node);
    long Bdd_size(const bdd& f);
    int Bdd_is_correct(const bdd& f);

    // ---- Derived connectives and tests
    bdd Bdd_xor(const bdd& f, const bdd& g);
    bdd Bdd_xnor(const bdd& f, const bdd& g);
    bdd Bdd_nand(const bdd& f, const bdd& g);
    bdd Bdd_nor(const bdd& f, const bdd& g);
    bdd Bdd_implication(const bdd& f, const bdd& g);
    int Bdd_equiv(const bdd& f, const bdd& g);
    int Bdd_imply(const bdd& f, const bdd& g);
    int Bdds_excl(const bdd& f, const bdd& g);
    int Bdd_is_cube(const bdd& f);

    // ---- Dependencies (walks of the diagram; the supports asked for are kept
    // in a bounded cache)
    int Bdd_node_depends_on(const bdd_node* fnode, const bdd_node* vnode) const;
    int Bdd_depends_on(const bdd& f, const bdd& v) const;
    int Variable_awaited(const bdd& f, long index) const;
    std::set<long> set_of_id_depend_on(const bdd& f) const;
    std::set<long> set_of_index_depend_on(const bdd& f) const;
    // The indices of the variables that f reads, unordered, into out: no set
    // is built, for callers that ask this of many functions.
    void Indices_depend_on(const bdd& f, std::vector<long>& out) const;
    // out[0 .. Nb_vars()-1]: 1 where f reads the variable of that index.
    void Present_variables(const bdd& f, int* out) const;
    int exists_common_variables(const bdd& f, const bdd& g) const;

    // ---- Restriction, quantification, simplification
    bdd Bdd_cube_reduce(const bdd& f, const bdd& cube);
    bdd Bdd_exist(const bdd& f, const bdd& v);
    bdd Bdd_forall(const bdd& f, const bdd& v);
    bdd Bdd_reduce(const bdd& f, const bdd& c);
    // values: literal array (1, 0, or 2 for a free variable), by index.
    bdd Bdd_eval(const bdd& f, const int* values);
    // f enlarged as far as it stays disjoint from c.
    bdd Bdd_simplify(const bdd& f, const bdd& c);
    bdd Bdd_simplify3(const bdd& f, const bdd& c);

    // ---- Assignments and literal arrays (one int per variable index)
    int Bdd_OneSat(bdd_node* node, int link, int* values);
    bdd Bdd_satisfy(const bdd& f);
    bdd Literals_to_bdd(const int* values);
    void Bdd_to_literals(const bdd& f, int* values);
    void Bdd_node_to_literals(int link, bdd_node* node, int* values);

    // ---- Implicants and covers
    // Both engines give the same list, in the same order, with one exception:
    // a walk that would need more than 2x10^8 implication tests gives way to
    // a recursion over the graph, which finds the same primes in another
    // order (so level-2 covers of such functions differ from the literal
    // engine's, which would not finish).
    void Bdd_prime_implicants(const bdd& f, bdd_list& out);
    void Bdd_essential_implicants(const bdd& f, bdd_list& essential, bdd_list& others);
    // Cover of f at level 0 (disjoint paths), 1 (expanded paths), 2 (primes),
    // 3 (fixed table of four-variable covers, else level 2).
    void Bdd_sop(const bdd& f, bdd_list& out, int level);
    void Bdd_sop_0(const bdd& f, bdd_list& out);
    void Bdd_sop_1(const bdd& f, bdd_list& out);
    void Bdd_sop_2(const bdd& f, bdd_list& out);
    void Bdd_sop_2plus(const bdd& f, bdd_list& out);
    // The covers of level 3, as texts such as "~b c, ~b d, a c" over a, b, c, d
    // (the variables of indices 0 to 3), in table order.
    static int Bdd_sop_table_size();
    static String Bdd_sop_table_entry(int entry);

    // ---- Renaming and translation
    // new_index[i]: index of the variable replacing the one at index i.
    bdd Bdd_replace_vars(const bdd& f, const long* new_index);
    bdd Bdd_compose(const bdd& f, const bdd& v, const bdd& g);
    bdd Bdd_keep_first_variables(const bdd& f, long n);
    bdd Bdd_one_implicant(const bdd& f);
    bdd Minterm(long i, int n, const bdd* vars);
    long Id_function_by_bdd(const bdd& f, int n, const bdd* vars);
    bdd Bdd_function_by_id(long t, int n, const bdd* vars);
    void Bdd_truth_table(const bdd& f, int n, const bdd* vars, bdd* out);
    int Bdd_eval_for_literal(const bdd& f, const int* values) const;

    // ---- Boolean expressions (text over the variable names)
    // prio receives the priority written as "< value >" in front (0 when
    // none); error receives 0, or 1 for a refused text (syntax, priority value,
    // "/" or unbalanced parentheses), or 2 for an exhausted parser stack. Any
    // failure returns 0. A name that is no variable of the manager reads as 0;
    // Parse_unknown_names() then lists it.
    bdd Parse_expression(const String& text, int* prio, int* error);
    // The same, refusing a priority mark.
    bdd Parse_expression(const String& text, int* error);
    // Names met by the last Parse_expression that are no variable of this
    // manager, each once, in the order of their first occurrence.
    const std::vector<String>& Parse_unknown_names() const { return unknown_names; }

    // ---- Printing (operator texts are inserted verbatim)
    // The printers write each variable under its written name, if the
    // written names set here give it one, else under its own name. A target
    // writer sets them for the time of one file (bdd_written_names_scope);
    // every query by name keeps the stored names. nullptr: no renaming.
    void Set_written_names(const bdd_written_names* renamed) { written_names = renamed; }
    String Written_name(const String& name) const;
    String Written_name_by_bdd(const bdd& f) const;
    String Print_product_to_String_pref_suff(const String& and_op, const String& not_op, const String& not_close,
                                             const bdd& f, const String& prefix, const String& suffix);
    String Print_product_to_String(const String& and_op, const String& not_op, const String& not_close,
                                   const bdd& f);
    void Print_product(const String& and_op, const String& not_op, const String& not_close, std::ostream& out,
                       const bdd& f);
    void Print_product_pref_suff(const String& and_op, const String& not_op, const String& not_close,
                                 std::ostream& out, const bdd& f, const String& prefix, const String& suffix);
    String Print_sop_to_String_pref_suff(const String& or_op, const String& and_op, const String& not_op,
                                         const String& not_close, const bdd& f, const String& prefix,
                                         const String& suffix, int level);
    String Print_sop_to_String(const String& or_op, const String& and_op, const String& not_op,
                               const String& not_close, const bdd& f, int level);
    void Print_sop(const String& or_op, const String& and_op, const String& not_op, const String& not_close,
                   std::ostream& out, const bdd& f, int level);
    void Print_sop_pref_suff(const String& or_op, const String& and_op, const String& not_op,
                             const String& not_close, std::ostream& out, const bdd& f, const String& prefix,
                             const String& suffix, int level);
    // Node-by-node equation lists: each node not yet marked is marked and
    // printed once, children first; the caller clears the marks beforehand
    // and writes the final assignment of the root itself.
    void Print_node_for_eval(const String& or_op, const String& and_op, const String& not_op,
                             const String& not_close, const String& var_prefix, const String& var_suffix,
                             const String& zero, const String& end, const String& array, std::ostream& out,
                             bdd_node* node);

    // The walk under every node-by-node printer, for the writers that print
    // a node network in a notation of their own: each node below node not yet
    // marked is marked and visited once, children first; a variable's own
    // node is visited but not descended.
    struct network_node {
        enum kind_t { constant, variable, inner } kind;
        long id;
        // variable, inner: the node's variable.
        long var_id;
        String written_name;
        // inner: the global id of the variable's own node, of the children,
        // and whether the else edge is inverted.
        long variable_node;
        long then_id;
        long else_id;
        bool else_inverted;
    };
    void Walk_node_network(bdd_node* node, const std::function<void(const network_node&)>& visit);
    // The own nodes of the variables named name (each id once, in id order):
    // their global id and written name; with mark, each node is marked.
    std::vector<std::pair<long, String>> Variable_nodes_named(const String& name, bool mark);

    // Structure dumps for debugging and internal-error reports.
    void Print_bdd_structure(std::ostream& out, const bdd& f);
    void Print_bdd_structure_loc(std::ostream& out, long n, bdd_node* node);
    void Print_bdd_global_structure_loc(std::ostream& out, long n, const bdd_node* node) const;

private:
    friend class bdd_node;
    friend bdd Bdd_isomorphe_by_name(bddpp_manager* dst, bddpp_manager* src, const bdd& f);

    std::vector<bdd_node*> nodes_in_key_order() const;
    // Ids of the variables read at and below node, in increasing order
    // (empty for the constant); kept for later queries while the cache's
    // budget allows.
    std::shared_ptr<const std::vector<long>> support_of(const bdd_node* node) const;
    // Whether the diagram of node reads variable id: a walk of the nodes
    // above that variable in the order, stopping at the first met.
    bool reads_variable(const bdd_node* node, long id) const;
    // Bdd_simplify where node numbers are not observed: the same function,
    // each run of variables that can all be quantified found by doubling and
    // halving its length and quantified in one pass.
    bdd simplify_by_runs(const bdd& f, const bdd& c, const std::vector<long>& ids);
    // A new stamp for the visit field of the nodes a walk meets.
    uint32_t new_visit() const;

    void grow_arrays();
    bdd_node* new_variable_node(long id);
    [[noreturn]] void node_memory_exhausted() const;
    [[noreturn]] void and_internal_error(int a, bdd_node* x, int b, bdd_node* y, int lr, bdd_node* r);
    // The name the printers write for variable id (no copy).
    const String& written_name_of_id(long id) const;
    std::pair<int, bdd_node*> cube_reduce_rec(int link, bdd_node* node, const int* values);
    std::pair<int, bdd_node*> replace_rec(int link, bdd_node* node, const long* new_index);

    // Fast engine (bddpp_fast.cpp, bddpp_fast_cover.cpp).
    template <bool memo>
    bdd_node* apply_and(int a, bdd_node* x, int b, bdd_node* y, int& link);
    void gc_literal();
    void gc_fast();
    void prime_implicants_tdd_dag(const bdd& f, bdd_list& out);
    // Appends to out, in order, the entries of list that imply no earlier
    // entry still kept (the last step of the prime implicants).
    void keep_unimplied(bdd_list& list, bdd_list& out);
    void prime_implicants_walk(const bdd& f, bdd_list& out);
    void walk_primes(const bdd& f, bdd_list& out);
    // Appends the literals of a cube to the last list of out (values: nb_vars
    // cells of scratch).
    void append_literals(const bdd& cube, int* values, bdd_cube_lists& out);
    void remembered_cubes(std::unordered_map<uint64_t, bdd_cube_lists>& done, const bdd& f, bdd_list& out,
                          void (bddpp_manager::*compute)(const bdd&, bdd_list&));
    void sop_1_fast(const bdd& f, bdd_list& out);
    // The level-1 and level-2 covers of a function that is not constant, on
    // cubes held as bit sets; the level-1 lists are remembered by function.
    const bdd_cube_lists& sop_1_lists(const bdd& f);
    void sop_2_lists(const bdd& f, bdd_cube_lists& out);
    void essential_fast(const bdd_list& primes, bdd_list& essential, bdd_list& others);
    bdd simplify3_fast(const bdd& f, const bdd& c);

    // Writers' covers (bddpp_writer_covers.cpp), while node numbers are not
    // observed: the cover of f at level 0, 1 or 2 as literal lists (variable
    // id * 2 + value), remembered by function; null where the caller must
    // take the general way (another level, constants, node numbers observed).
    const bdd_cube_lists* writer_cover(const bdd& f, int level);
    // The level-0 cover of f computed on f's diagram, without creating nodes.
    void sop_0_cubes(const bdd& f, bdd_cube_lists& out);
    // The product of the literals [from, to) of a cube list.
    bdd cube_of_literals(const uint32_t* from, const uint32_t* to);
    // Appends the products of every cube of a list to out.
    void append_cubes(const bdd_cube_lists& cubes, bdd_list& out);
    std::shared_ptr<bdd_writer_covers> writer_covers;

    int nb_vars;
    int capacity;
    int next_global_id;
    std::vector<String> names;
    std::vector<bdd_node*> var_nodes;
    std::vector<int> id_to_index;
    std::vector<int> index_to_id;
    std::vector<bdd_node*> assoc_nodes;
    std::unique_ptr<bdd_unique_table> node_map;
    std::map<String, long> name_map;
    int gc_calls;
    size_t node_memory_limit = default_node_memory_limit;
    bdd_node* one_node;
    std::vector<String> unknown_names;
    mutable std::unique_ptr<bdd_support_cache> supports;
    mutable uint32_t visit_stamp = 0;
    // By variable id: the stamp of the last support walk that met it.
    mutable std::vector<uint32_t> variable_visit;
    mutable std::vector<const bdd_node*> walk_stack;
    std::unique_ptr<bdd_computed_table> computed;
    // Prime implicants found by the walk and level-1 covers, by function,
    // while covers cannot be seen: every writer covers the same functions.
    std::unique_ptr<bdd_covers_memo> covers_done;
    // Incremented by every collection that frees a node: results remembered
    // before it may name freed nodes.
    unsigned generation;
    bdd_policy policy;
    const bdd_written_names* written_names = nullptr;
};

// Sets a manager's written names for the life of the scope.
class bdd_written_names_scope {
public:
    bdd_written_names_scope(bddpp_manager* manager, const bdd_written_names& renamed) : manager(manager)
    {
        manager->Set_written_names(&renamed);
    }
    ~bdd_written_names_scope() { manager->Set_written_names(nullptr); }
    bdd_written_names_scope(const bdd_written_names_scope&) = delete;
    bdd_written_names_scope& operator=(const bdd_written_names_scope&) = delete;

private:
    bddpp_manager* manager;
};

#endif
