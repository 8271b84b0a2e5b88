// Kernel of the BDD engine: nodes, handles, the unique table, variables,
// and/or/ite, cofactors, garbage collection, statistics and walks.
#include "bddpp.h"
#include "bddpp_tables.h"
#include "kelm_error.h"
#include "kelm_reporter.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <unordered_set>

using std::endl;

// ---------------------------------------------------------------- bdd_node

// Set by a measuring program only.
static bdd_memory_observer memory_observer = nullptr;

// One observer serves every manager of the process; passing nullptr turns the reports off again.
void Bdd_set_memory_observer(bdd_memory_observer observer)
{
    memory_observer = observer;
}

// A node outside any manager: var_id -3, which Bdd_node_index and the walks read as no variable.
// It has no children and no table entry.
bdd_node::bdd_node()
    : then_node(nullptr), else_node(nullptr), var_id(-3), else_link(1), mark(0),
      global_id(0), refs(0), local_id(0), visit(0), manager(nullptr)
{
}

// The constructor takes no reference on its children. Its callers add them (new_variable_node adds
// two on the constant node, Find_or_create_bdd_node one on each child), and the destructor gives
// them back.
bdd_node::bdd_node(bddpp_manager* m, long gid, long vid, int r, int el, bdd_node* t, bdd_node* e)
    : then_node(t), else_node(e), var_id(static_cast<int32_t>(vid)),
      else_link(static_cast<int8_t>(el)), mark(0), global_id(static_cast<int32_t>(gid)), refs(r), local_id(0),
      visit(0), manager(m)
{
    // The constant node (var_id -1) and detached nodes skip the check and stay out of the unique
    // table, so the table never holds the constant; Memory_use counts it apart.
    if (var_id < 0)
        return;
    // Checks the children's global ids as the signature requires them.
    bdd_node_signature(var_id, else_link, then_node, else_node);
    // Each node with a variable enters the unique table as it is built, so its creators never
    // insert it themselves.
    if (manager)
        manager->Map_integrate(this);
}

int64_t bdd_node::get_signature() const
{
    return bdd_node_signature(var_id, else_link, then_node, else_node);
}

// The pool keeps freed nodes for reuse; the program runs on one thread.
namespace {
// Nodes are carved from blocks. Freed ones wait in free_list and are handed out again, last freed
// first, before a block is touched. `used` counts the nodes already taken from the newest block,
// which holds `block_nodes`.
struct node_pool {
    std::vector<void*> free_list;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used = 0;
    size_t block_nodes = 0;
};
node_pool& pool()
{
    // A function-local static: the pool exists from the first node on and is shared by all
    // managers.
    static node_pool p;
    return p;
}
} // namespace

void* bdd_node::operator new(size_t size)
{
    node_pool& p = pool();
    // A type of another size goes to the global allocator; only requests of exactly bdd_node's
    // size use the pool.
    if (size != sizeof(bdd_node))
        return ::operator new(size);
    if (!p.free_list.empty()) {
        void* n = p.free_list.back();
        p.free_list.pop_back();
        return n;
    }
    // Block sizes go 1024, 2048, 4096 and so on, up to 65536 nodes. A short run thus allocates
    // little, and a long one makes few allocations.
    if (p.blocks.empty() || p.used == p.block_nodes) {
        p.block_nodes = p.blocks.empty() ? 1024 : std::min<size_t>(p.block_nodes * 2, size_t(1) << 16);
        p.blocks.emplace_back(new char[p.block_nodes * sizeof(bdd_node)]);
        p.used = 0;
    }
    return p.blocks.back().get() + sizeof(bdd_node) * p.used++;
}

void bdd_node::operator delete(void* n)
{
    // Memory goes back to the free list, never to the system, so the pool keeps the peak number of
    // nodes alive at once.
    if (n)
        pool().free_list.push_back(n);
}

bdd_node::~bdd_node()
{
    // Constant and detached nodes hold no references. Any other node gives back one on each child,
    // which may let gc_literal's next pass free that child.
    if (var_id < 0)
        return;
    if (then_node)
        then_node->refs--;
    if (else_node)
        else_node->refs--;
}

bool bdd_node::operator==(const bdd_node& o) const
{
    // Structural equality: same variable, else link and child pointers. Global id, refs and marks
    // are ignored.
    return var_id == o.var_id && else_link == o.else_link && then_node == o.then_node && else_node == o.else_node;
}

bool bdd_node::operator!=(const bdd_node& o) const
{
    return !(*this == o);
}

// Checks each node once: the recursion of the definition would revisit
// shared sub-diagrams an exponential number of times.
static int node_correct(const bdd_node* n, std::unordered_set<const bdd_node*>& checked)
{
    // A node joins `checked` only after its children and signature have passed. A hit in the set
    // therefore means the whole sub-diagram below it is already known to be correct.
    const bddpp_manager* m = n->get_manager();
    if (!m)
        return 0;
    if (n->get_var_id() == -1)
        return 1;
    if (n->get_var_id() < 0 || n->get_var_id() >= m->Nb_vars())
        return 0;
    if (checked.count(n))
        return 1;
    const bdd_node* t = n->get_then_node();
    const bdd_node* e = n->get_else_node();
    // A missing child, or a node that is its own child, cannot be walked and fails.
    if (!t || !e || t == n || e == n)
        return 0;
    const long index = m->Bdd_node_index(n);
    for (const bdd_node* child : {t, e}) {
        if (child->get_var_id() == -1)
            continue;
        // Children must sit at a strictly greater index; a child at the same or an earlier
        // position breaks the order. Constant children skip the test, since their index is -1.
        if (m->Bdd_node_index(child) <= index || !node_correct(child, checked))
            return 0;
    }
    // The variable field starts at bit 41, so a var id of 2^22 or more reaches bit 63 and turns
    // the signature negative.
    if (n->get_signature() < 0)
        return 0;
    checked.insert(n);
    return 1;
}

int bdd_node::is_correct() const
{
    std::unordered_set<const bdd_node*> checked;
    return node_correct(this, checked);
}

int64_t bdd_node_signature(long var_id, int else_link, const bdd_node* then_node, const bdd_node* else_node)
{
    // Constants (-1) and detached nodes (-3) return var_id itself, so they need no children.
    if (var_id < 0)
        return var_id;
    const long t = then_node ? then_node->get_global_id() : -1;
    const long e = else_node ? else_node->get_global_id() : -1;
    // A missing child, or one with a negative global id, ends the run. The node constructor relies
    // on this check.
    if (t < 0 || e < 0) {
        kelm_internal_failure("FATAL ERROR in bdd_node_signature(): bad global id of a child node (then: " +
                              std::to_string(t) + ", else: " + std::to_string(e) + ")!\n");
    }
    // Example: var_id 3, then child global id 5, else child 1 and a normal else edge give
    // (3<<41)|(5<<21)|(1<<1)|1 = 6597080252419.
    const uint64_t key = (static_cast<uint64_t>(var_id) << 41) | (static_cast<uint64_t>(t) << 21) |
                         (static_cast<uint64_t>(e) << 1) | (else_link == 1 ? 1u : 0u);
    return static_cast<int64_t>(key);
}

// ---------------------------------------------------------------- bdd

long bdd::global_id() const
{
    return node_ptr ? node_ptr->global_id : -1;
}

bool bdd::operator==(const bdd& o) const
{
    // Handles of two managers never compare equal, even when they stand for the same function.
    return manager == o.manager && link == o.link && node_ptr == o.node_ptr;
}

bool bdd::operator!=(const bdd& o) const
{
    return !(*this == o);
}

std::ostream& operator<<(std::ostream& out, const bdd& f)
{
    out << "adr manager= " << static_cast<const void*>(f.manager_ref()) << ", link type =" << f.link_type()
        << ", adr node= " << static_cast<const void*>(f.node()) << ", ";
    // An empty handle prints no signature; the constant node's signature prints as -1.
    if (f.node())
        out << "node signature: " << f.node()->get_signature();
    return out;
}

// ---------------------------------------------------------------- manager

std::vector<bdd_node*> bddpp_manager::nodes_in_key_order() const
{
    // Copies the table's entries and sorts them by key. Callers that free or print nodes
    // (gc_literal, Bdd_stats) thus visit them in an order fixed by the keys, not by the table's
    // layout.
    std::vector<std::pair<bdd_node_key, bdd_node*>> entries;
    if (node_map) {
        entries.reserve(node_map->size());
        node_map->for_each([&](const bdd_node_key& k, bdd_node* n) { entries.emplace_back(k, n); });
    }
    std::sort(entries.begin(), entries.end(),
              [](const std::pair<bdd_node_key, bdd_node*>& x, const std::pair<bdd_node_key, bdd_node*>& y) {
                  return x.first < y.first;
              });
    std::vector<bdd_node*> nodes;
    nodes.reserve(entries.size());
    for (const auto& entry : entries)
        nodes.push_back(entry.second);
    return nodes;
}

// The arrays start with 16 slots. Global id 1 is the constant node, so created nodes number from
// 2, which is the first value Bdd_total_size reports.
bddpp_manager::bddpp_manager(const bdd_policy& policy)
    : nb_vars(0), capacity(16), next_global_id(2), names(16), var_nodes(16, nullptr), id_to_index(16, 0),
      index_to_id(16, 0), assoc_nodes(16, nullptr), node_map(new bdd_unique_table), gc_calls(0), one_node(nullptr),
      supports(new bdd_support_cache), computed(new bdd_computed_table), covers_done(new bdd_covers_memo),
      generation(0), policy(policy)
{
    // The constant starts with one reference, held by the manager itself; its var_id -1 keeps it
    // out of the table.
    one_node = new bdd_node(this, 1, -1, 1, 1, nullptr, nullptr);
}

// A null other gives a plain manager with the default policy and no variables.
bddpp_manager::bddpp_manager(bddpp_manager* other) : bddpp_manager(other ? other->policy : bdd_policy())
{
    if (!other)
        return;
    nb_vars = other->nb_vars;
    capacity = other->capacity;
    names = other->names;
    name_map = other->name_map;
    id_to_index = other->id_to_index;
    index_to_id = other->index_to_id;
    // Only the variables are rebuilt, in id order: ids 0 to nb_vars-1 get global ids 2 to
    // nb_vars+1, whatever their order. No other node of other is copied.
    var_nodes.assign(capacity, nullptr);
    assoc_nodes.assign(capacity, nullptr);
    for (long id = 0; id < nb_vars; id++) {
        var_nodes[id] = new_variable_node(id);
        assoc_nodes[id] = var_nodes[id];
    }
}

bddpp_manager::~bddpp_manager()
{
    // The end report comes first, while every node is still counted.
    if (memory_observer)
        memory_observer(*this, bdd_memory_event::end);
    // Children are cut first: a node's destructor must not touch a node
    // already freed.
    if (node_map) {
        std::vector<bdd_node*> nodes;
        nodes.reserve(node_map->size());
        node_map->for_each([&](const bdd_node_key&, bdd_node* n) { nodes.push_back(n); });
        // With children cut, each destructor skips the refs decrement of a child that may already
        // be deleted, so the order of deletion does not matter.
        for (bdd_node* n : nodes) {
            n->then_node = nullptr;
            n->else_node = nullptr;
        }
        for (bdd_node* n : nodes)
            delete n;
    }
    // The constant goes last, after every node that pointed to it.
    delete one_node;
}

long bddpp_manager::Map_size() const
{
    return node_map ? static_cast<long>(node_map->size()) : 0;
}

void bddpp_manager::grow_arrays()
{
    // Capacity doubles: 16, 32, 64 and so on. The new slots of the index maps read 0 until a
    // variable fills them.
    capacity *= 2;
    names.resize(capacity);
    var_nodes.resize(capacity, nullptr);
    id_to_index.resize(capacity, 0);
    index_to_id.resize(capacity, 0);
    assoc_nodes.resize(capacity, nullptr);
}

bdd_node* bddpp_manager::new_variable_node(long id)
{
    // A variable node has then 1 and else 1 under -1, which reads as 0. Its refs start at 0, but
    // var_nodes keeps it and gc_literal never lists it.
    bdd_node* n = new bdd_node(this, next_global_id, id, 0, -1, one_node, one_node);
    next_global_id++;
    one_node->refs += 2;
    return n;
}

bdd_node* bddpp_manager::New_node_var_last(const String& name)
{
    // An existing name returns its node unchanged, and the variable keeps its place in the order.
    auto found = name_map.find(name);
    if (found != name_map.end())
        return var_nodes[found->second];
    if (nb_vars >= capacity)
        grow_arrays();
    // A variable appended at the end of the order has the same id and index.
    const long id = nb_vars;
    names[id] = name;
    name_map[name] = id;
    bdd_node* n = new_variable_node(id);
    var_nodes[id] = n;
    id_to_index[id] = id;
    index_to_id[id] = id;
    assoc_nodes[id] = n;
    nb_vars++;
    return n;
}

bdd_node* bddpp_manager::New_node_var_before(long index, const String& name)
{
    // A bad index returns null, and the New_var_before wrappers then hold an empty handle.
    if (index < 0 || index >= nb_vars) {
        report_diagnostic("Error in new_node_var_before(): abnormal index ...");
        return nullptr;
    }
    auto found = name_map.find(name);
    // An existing name returns its node without moving it to the requested position.
    if (found != name_map.end())
        return var_nodes[found->second];
    if (nb_vars >= capacity)
        grow_arrays();
    const long id = nb_vars;
    names[id] = name;
    name_map[name] = id;
    bdd_node* n = new_variable_node(id);
    var_nodes[id] = n;
    // Example: ids 0, 1, 2 sit at indices 0, 1, 2, and a new id 3 is inserted before index 1. Ids
    // 1 and 2 move to indices 2 and 3, index_to_id becomes 0, 3, 1, 2, and id 3 gets index 1.
    for (long p = index; p < nb_vars; p++)
        id_to_index[index_to_id[p]]++;
    for (long p = nb_vars; p > index; p--)
        index_to_id[p] = index_to_id[p - 1];
    index_to_id[index] = id;
    id_to_index[id] = index;
    assoc_nodes[id] = n;
    nb_vars++;
    return n;
}

bdd_node* bddpp_manager::New_node_var_after(long index, const String& name)
{
    // Inserting after index i means inserting before i+1, except after the last variable, which
    // appends. Index -1 thus puts the variable at the top, or appends to an empty order.
    if (index + 1 == nb_vars)
        return New_node_var_last(name);
    if (index < nb_vars)
        return New_node_var_before(index + 1, name);
    report_diagnostic("Error in new_node_var_after(): abnormal id ...");
    return nullptr;
}

bdd bddpp_manager::New_var_last(const String& name)
{
    return bdd(this, 1, New_node_var_last(name));
}

bdd bddpp_manager::New_var_before(long index, const String& name)
{
    return bdd(this, 1, New_node_var_before(index, name));
}

bdd bddpp_manager::New_var_after(long index, const String& name)
{
    return bdd(this, 1, New_node_var_after(index, name));
}

bdd bddpp_manager::New_var_before(const bdd& v, const String& name)
{
    // An unusable handle gives index -3, which New_node_var_before refuses on either path.
    return New_var_before(Bdd_if_index(v), name);
}

bdd bddpp_manager::New_var_after(const bdd& v, const String& name)
{
    return New_var_after(Bdd_if_index(v), name);
}

// ---------------------------------------------------------------- lookups

bdd bddpp_manager::Bdd_var_by_id(long id)
{
    // An out-of-range id yields the constant 0 after a diagnostic, where Bdd_var_by_index yields
    // an empty handle.
    if (id < 0 || id >= nb_vars) {
        report_diagnostic("calling bddpp_manager::Bdd_var_by_id() with id= " + std::to_string(id) + " :out of range!");
        return Bdd_zero();
    }
    return bdd(this, 1, var_nodes[id]);
}

bdd bddpp_manager::Bdd_var_by_index(long index)
{
    // Index -1 stands for the constant, as in Bdd_node_index, and gives 1.
    if (index == -1)
        return Bdd_one();
    if (index < 0 || index >= nb_vars) {
        report_diagnostic("calling bddpp_manager::Bdd_var_by_index() with index= " + std::to_string(index) +
                          " :out of range!");
        return bdd();
    }
    return bdd(this, 1, var_nodes[index_to_id[index]]);
}

bdd bddpp_manager::Bdd_var_by_name(const String& name)
{
    auto found = name_map.find(name);
    // An unknown name reads as the constant 0, as unknown names do in Parse_expression.
    if (found == name_map.end())
        return Bdd_zero();
    return bdd(this, 1, var_nodes[found->second]);
}

long bddpp_manager::Id_var_by_name(const String& name) const
{
    auto found = name_map.find(name);
    return found == name_map.end() ? -1 : found->second;
}

long bddpp_manager::Index_var_by_name(const String& name) const
{
    auto found = name_map.find(name);
    return found == name_map.end() ? -1 : id_to_index[found->second];
}

long bddpp_manager::Bdd_node_index(const bdd_node* node) const
{
    // -3 covers null, detached nodes and var ids outside the node's own manager. The lookup uses
    // the node's manager, not this one.
    if (!node || !node->manager)
        return -3;
    if (node->var_id == -1)
        return -1;
    if (node->var_id < 0 || node->var_id >= node->manager->nb_vars)
        return -3;
    return node->manager->id_to_index[node->var_id];
}

long bddpp_manager::Bdd_if_id(const bdd& f) const
{
    // A handle of another manager, or an empty one, gives -3 after a diagnostic.
    if (f.manager_ref() != this || !f.node()) {
        report_diagnostic("Error in bddpp_manager::Bdd_if_id(): bad Bdd manager or bdd not initialized!");
        return -3;
    }
    return f.node()->var_id;
}

long bddpp_manager::Bdd_if_index(const bdd& f) const
{
    if (f.manager_ref() != this || !f.node()) {
        report_diagnostic("Error in bddpp_manager::Bdd_if_index(): bad Bdd manager or bdd not initialized!");
        return -3;
    }
    return Bdd_node_index(f.node());
}

bdd bddpp_manager::Bdd_if(const bdd& f)
{
    const long index = Bdd_if_index(f);
    if (index < 0 || index >= nb_vars) {
        report_diagnostic("\ncalling bddpp_manager::Bdd_if() with bdd index= " + std::to_string(index) +
                          " :out of range!");
        return Bdd_zero();
    }
    return bdd(this, 1, var_nodes[index_to_id[index]]);
}

// Out-of-range ids and indices read as the empty name rather than outside the arrays.
String bddpp_manager::Name_var_by_id(long id) const
{
    if (id < 0 || id >= nb_vars)
        return String();
    return names[id];
}

String bddpp_manager::Name_var_by_index(long index) const
{
    if (index < 0 || index >= nb_vars)
        return String();
    return names[index_to_id[index]];
}

String bddpp_manager::Name_var_by_bdd(const bdd& f) const
{
    const long id = f.node() ? f.node()->var_id : -3;
    // The constant is named by its value: "1" under link +1, "0" under -1. An empty handle reads
    // as id -3 and ends the run below.
    if (id == -1)
        return f.link_type() == 1 ? "1" : "0";
    if (id < 0 || id >= nb_vars) {
        std::ostringstream message;
        message << "error in bddpp_manager::Name_var_by_bdd()" << endl;
        message << "bdd defined by: " << f << ", is not correct ..." << endl;
        message << "(typebdd = " << id << ")" << endl;
        kelm_internal_failure(message.str());
    }
    return names[id];
}

void bddpp_manager::Change_name_by_id(long id, const String& name)
{
    if (id >= 0 && id < nb_vars)
        names[id] = name;
}

void bddpp_manager::Change_name_by_index(long index, const String& name)
{
    if (index >= 0 && index < nb_vars)
        names[index_to_id[index]] = name;
}

void bddpp_manager::Rename_var(const String& new_name, const String& old_name)
{
    const auto first = names.begin();
    const auto last = names.begin() + nb_vars;
    // The new name must not already name a variable. Only the first nb_vars slots are searched,
    // since slots beyond hold no variable.
    if (std::find(first, last, new_name) != last) {
        report_diagnostic("in bdd_manager::Rename_var(): WARNING " + new_name + " ALREADY DEFINED !\n"
                          "renaming process aborted ...");
        return;
    }
    auto old = std::find(first, last, old_name);
    if (old == last) {
        report_diagnostic("in bdd_manager::Rename_var(): WARNING " + old_name + " NOT FOUND !\n"
                          "renaming process aborted ...");
        return;
    }
    *old = new_name;
}

void bddpp_manager::Replace_char_in_all_names(char c, char d)
{
    for (long id = 0; id < nb_vars; id++)
        std::replace(names[id].begin(), names[id].end(), c, d);
}

void bddpp_manager::No_begin_underscore_name()
{
    // A leading underscore gets a "v" in front: "_x" becomes "v_x".
    for (long id = 0; id < nb_vars; id++)
        if (!names[id].empty() && names[id][0] == '_')
            names[id] = "v" + names[id];
}

// ---------------------------------------------------------------- connectives

bdd bddpp_manager::Bdd_one()
{
    return bdd(this, 1, one_node);
}

bdd bddpp_manager::Bdd_zero()
{
    return bdd(this, -1, one_node);
}

bdd bddpp_manager::Bdd_not(const bdd& f)
{
    // The complement creates no node: it is the same node under the opposite link, in f's manager.
    return bdd(f.manager_ref(), -f.link_type(), f.node());
}

bdd bddpp_manager::Bdd_and(const bdd& f, const bdd& g)
{
    int link = 1;
    bdd_node* r = Bdd_and(f.link_type(), f.node(), g.link_type(), g.node(), link);
    return bdd(this, link, r);
}

bdd bddpp_manager::Bdd_or(const bdd& f, const bdd& g)
{
    int link = 1;
    bdd_node* r = Bdd_or(f.link_type(), f.node(), g.link_type(), g.node(), link);
    return bdd(this, link, r);
}

bdd bddpp_manager::Bdd_or_by_halves(std::vector<bdd>& parts)
{
    if (parts.empty())
        return Bdd_zero();
    // Example with five parts. The first pass gives p0|p1, p2|p3 and p4; the second
    // (p0|p1)|(p2|p3) and p4; the third the single sum. An odd last part moves up unchanged.
    while (parts.size() > 1) {
        size_t n = 0;
        for (size_t k = 0; k + 1 < parts.size(); k += 2)
            parts[n++] = Bdd_or(parts[k], parts[k + 1]);
        if (parts.size() % 2)
            parts[n++] = parts.back();
        parts.resize(n);
    }
    return parts.front();
}

bdd bddpp_manager::Bdd_ite(const bdd& f, const bdd& g, const bdd& h)
{
    // ite is built as (f and g) or (not f and h): two conjunctions and one disjunction.
    const bdd fg = Bdd_and(f, g);
    const bdd nf = Bdd_not(f);
    const bdd nfh = Bdd_and(nf, h);
    return Bdd_or(fg, nfh);
}

bdd bddpp_manager::Bdd_ite(int link, long index, const bdd& g, const bdd& h)
{
    bdd f;
    // Index -1 with link +1 or -1 makes f the constant 1 or 0.
    if (index == -1) {
        f = bdd(this, link, one_node);
    } else if (index < 0 || index >= nb_vars) {
        // The missing node stops the run in Bdd_and.
        report_diagnostic("ERROR: abnormal index in bddpp_manager::Bdd_ite()");
        f = bdd(this, link, nullptr);
    } else {
        f = bdd(this, link, var_nodes[index_to_id[index]]);
    }
    return Bdd_ite(f, g, h);
}

void bddpp_manager::and_internal_error(int a, bdd_node* x, int b, bdd_node* y, int lr, bdd_node* r)
{
    std::ostringstream message;
    const String header = "INTERNAL ERROR in Bdd_and(): result has an index (" +
                          std::to_string(Bdd_node_index(r)) + ") less than the operands (" +
                          std::to_string(Bdd_node_index(x)) + " ) of x  and (" + std::to_string(Bdd_node_index(y)) +
                          ") of y!";
    message << header << endl;
    // Marks are cleared everywhere, then x, y and r are numbered in one running sequence. A node
    // shared by two diagrams keeps the first number it got.
    Bdd_global_clear_marks();
    long n = Bdd_incremental_id(x, 0);
    n = Bdd_incremental_id(y, n);
    Bdd_incremental_id(r, n);
    // The marks are cleared again; the local ids stay for the dumps below.
    Bdd_clear_marks(x);
    Bdd_clear_marks(y);
    Bdd_clear_marks(r);
    message << endl << endl;
    message << "param1= " << (a == -1 ? "NOT" : "") << endl;
    Print_bdd_structure_loc(message, 5, x);
    if (!x->is_correct())
        message << "BE CAREFUL: x is not correct!" << endl << endl;
    message << "param2=" << (b == -1 ? "NOT" : "") << endl;
    Print_bdd_structure_loc(message, 5, y);
    if (!y->is_correct())
        message << "BE CAREFUL: y is not correct!" << endl << endl;
    message << "result=" << (lr == -1 ? "NOT" : "") << endl;
    Print_bdd_structure_loc(message, 5, r);
    message << endl;
    Bdd_stats(message);
    kelm_internal_failure(message.str());
}

bdd bddpp_manager::Bdd_then(const bdd& f)
{
    if (!f.node() || f.node()->var_id == -1) {
        kelm_internal_failure("ERROR in Bdd_then(): calling with a tautologic function!\n");
    }
    // The then edge is always regular, so the then cofactor keeps f's link.
    return bdd(this, f.link_type(), f.node()->then_node);
}

bdd bddpp_manager::Bdd_else(const bdd& f)
{
    if (!f.node() || f.node()->var_id == -1) {
        kelm_internal_failure("ERROR in Bdd_else(): calling with a tautologic function!\n");
    }
    // The else cofactor multiplies in the node's else link. Example: a variable under -1 has else
    // link (-1)(-1) = +1 on the constant, which is 1.
    return bdd(this, f.link_type() * f.node()->else_link, f.node()->else_node);
}

// ---------------------------------------------------------------- tests

static bool variable_shape(const bdd_node* n, const bdd_node* one)
{
    // The shape of a single variable: then 1, else 0. Under link +1 it is the variable, under -1
    // its negation.
    return n && n != one && n->get_then_node() == one && n->get_else_node() == one && n->get_else_link() == -1;
}

int bddpp_manager::Bdd_is_var(const bdd& f) const
{
    return variable_shape(f.node(), one_node) && f.link_type() == 1;
}

int bddpp_manager::Bdd_is_negvar(const bdd& f) const
{
    return variable_shape(f.node(), one_node) && f.link_type() == -1;
}

int bddpp_manager::Bdd_is_tautology(const bdd& f) const
{
    // True for 0 as well as 1, since only the node is compared; Bdd_is_one_tautologic also checks
    // the link.
    return f.node() == one_node;
}

int bddpp_manager::Bdd_is_tautology(const bdd& f, int v) const
{
    return v != 0 ? Bdd_is_one_tautologic(f) : Bdd_is_zero_tautologic(f);
}

int bddpp_manager::Bdd_is_one_tautologic(const bdd& f) const
{
    return f.node() == one_node && f.link_type() == 1;
}

int bddpp_manager::Bdd_is_zero_tautologic(const bdd& f) const
{
    return f.node() == one_node && f.link_type() == -1;
}

// ---------------------------------------------------------------- unique table

bdd_node* bddpp_manager::Find_or_create_bdd_node(long index, int a, int b, bdd_node* T, bdd_node* E, int& link)
{
    // The node is stored with a regular then edge and else link a*b, so the caller holds it under
    // its link times a.
    link = link * a;
    if (index == -1)
        return one_node;
    // Null is returned with link already multiplied.
    if (index < 0 || index >= nb_vars || !T || !E)
        return nullptr;
    // Both children constant: equal functions (a*b = 1) collapse to the constant under link a.
    // Otherwise it is the variable under link a: a=1, b=-1 gives x, and a=-1, b=1 gives not x.
    if (T == one_node && E == one_node) {
        if (a * b == 1)
            return one_node;
        return var_nodes[index_to_id[index]];
    }
    const long it = Bdd_node_index(T);
    const long ie = Bdd_node_index(E);
    const bool then_bad = it >= 0 && index >= it;
    // Index must be smaller than both non-constant children's indices; constant children (index
    // -1) pass.
    if (then_bad || (ie >= 0 && index >= ie)) {
        report_diagnostic("FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node():\n  index " +
                          std::to_string(index) + " is not less than " +
                          (then_bad ? " its then node index (" + std::to_string(it) + ")"
                                    : " its else node index (" + std::to_string(ie) + ")"));
        return nullptr;
    }
    const long id = index_to_id[index];
    // A hit returns the shared node; no reference is taken here.
    bdd_node* found = node_map->find(id, T, E, a * b);
    if (found)
        return found;
    // A new node takes the next global id. Creation order thus fixes the ids the writers print.
    bdd_node* n = new bdd_node(this, next_global_id, id, 0, a * b, T, E);
    next_global_id++;
    T->refs++;
    E->refs++;
    // The limit is checked after the node exists: the run stops at the first node that passes it.
    if (Node_memory() > node_memory_limit)
        node_memory_exhausted();
    // True each 65536th id, for example when next_global_id reaches 65536 or 131072.
    if (memory_observer && (next_global_id & 0xFFFF) == 0)
        memory_observer(*this, bdd_memory_event::growth);
    return n;
}

size_t bddpp_manager::Node_memory() const
{
    return Memory_use().total();
}

bdd_memory_use bddpp_manager::Memory_use() const
{
    bdd_memory_use use;
    // The constant node is outside the table.
    use.nodes = node_map->size();
    // The count is one more than the table's size, for the constant node outside the table.
    use.node_bytes = (use.nodes + 1) * sizeof(bdd_node);
    use.table_bytes = node_map->bytes();
    // The walks' scratch vectors count by capacity, the memory they actually hold.
    use.support_bytes = supports->bytes() + variable_visit.capacity() * sizeof(uint32_t) +
                        walk_stack.capacity() * sizeof(const bdd_node*);
    use.computed_bytes = computed->bytes();
    use.cover_bytes = covers_done->bytes();
    return use;
}


void bddpp_manager::node_memory_exhausted() const
{
    std::ostringstream message;
    message << "FATAL ERROR: BDD memory exhausted (" << Map_size() << " nodes take more than "
            << (node_memory_limit >> 20) << " MB)!" << endl
            << "  --> break compilation processing ..." << endl;
    kelm_internal_failure(message.str());
}

void bddpp_manager::Map_integrate(bdd_node* node)
{
    if (node_map)
        node_map->insert(node);
}

void bddpp_manager::Map_suppress(bdd_node* node)
{
    if (!node_map) {
        report_diagnostic("warning! map does not exist !!!");
        return;
    }
    node_map->erase(node);
}

// ---------------------------------------------------------------- memory and statistics

void bddpp_manager::Bdd_gc()
{
    if (!node_map)
        return;
    if (memory_observer)
        memory_observer(*this, bdd_memory_event::collection);
    // The policy's engine picks the collector; the observer sees the manager before either runs.
    if (policy.fast())
        gc_fast();
    else
        gc_literal();
    gc_calls++;
}

void bddpp_manager::gc_literal()
{
    bool freed = false;
    // A pass frees the unreferenced nodes; their children may become
    // unreferenced in turn and go in the next pass.
    for (;;) {
        std::vector<bdd_node*> listed;
        // Variable nodes and the constant are never listed, however few their references.
        for (bdd_node* n : nodes_in_key_order())
            if (n && n->var_id != -1 && n != var_nodes[n->var_id] && n->refs <= 0)
                listed.push_back(n);
        for (bdd_node* n : listed) {
            Map_suppress(n);
            // Deleting a node gives back its children's references, so a child may become listable
            // in the next pass. The loop stops after a pass that finds nothing.
            delete n;
        }
        if (listed.empty())
            break;
        freed = true;
    }
    // generation moves only when something was freed, so remembered results survive a collection
    // that freed nothing.
    if (freed)
        generation++;
}

void bddpp_manager::Bdd_stats(std::ostream& out)
{
    out << "BDD MANAGER statistics:" << endl;
    out << "memory adress: " << static_cast<const void*>(this) << " Version: " << Bdd_version() << endl;
    out << "bdd constant number: 1" << endl;
    out << "-: 1 --> " << one_node->get_signature() << endl;
    out << "bdd variables number: " << nb_vars << endl;
    if (nb_vars > 0) {
        out << "Index (Id): name --> signature" << endl;
        for (long i = 0; i < nb_vars; i++) {
            const long id = index_to_id[i];
            out << i << "(" << id << "): " << names[id] << " --> " << var_nodes[id]->get_signature() << endl;
        }
    }
    out << endl;
    if (!node_map) {
        out << "internal map undefined ..." << endl;
    } else {
        out << "Map:" << endl;
        out << "global id: sign = var_index then_node else_node else_link_type (refs number)" << endl;
        long useless = 0;
        long references = 0;
        for (const bdd_node* n : nodes_in_key_order()) {
            if (!n)
                continue;
            const int64_t s = n->get_signature();
            // The signature is split back into its fields: bits 41 and up, 20 bits from bit 21, 20
            // bits from bit 1, and bit 0 for the else edge.
            out << n->global_id << ": " << s << " = " << (s >> 41) << " " << ((s >> 21) & 0xFFFFF) << " "
                << ((s >> 1) & 0xFFFFF) << " " << ((s & 1) ? "normal" : "inverse") << " (" << n->refs << ")"
                << endl;
            Print_bdd_global_structure_loc(out, 0, n);
            out << String(43, '-') << endl;
            // Nodes with no reference count as useless.
            if (n->refs < 1)
                useless++;
            references += n->refs;
        }
        out << "Finaly:" << endl;
        out << "Map Nodes number: " << node_map->size() << " --> useless: " << useless << endl;
        out << "Global references number: " << references << endl;
        out << "number of garbage collector calls: " << gc_calls << endl;
    }
    out << String(46, '-') << endl;
}

void bddpp_manager::Bdd_var_reorder()
{
    report_notice("bddpp_manager::Bdd_var_reorder(void) A FAIRE");
}

String bddpp_manager::Bdd_version() const
{
    return "4.8";
}

// ---------------------------------------------------------------- walks

void bddpp_manager::Bdd_clear_marks(bdd_node* node)
{
    if (!node)
        return;
    // Every reachable node once: the plain recursion would revisit shared
    // sub-diagrams exponentially often.
    std::vector<bdd_node*> pending{node};
    // `seen` holds every node pushed, so a node reachable by several paths is cleared once.
    std::unordered_set<bdd_node*> seen{node};
    while (!pending.empty()) {
        bdd_node* n = pending.back();
        pending.pop_back();
        n->mark = 0;
        const long index = Bdd_node_index(n);
        // The constant and nodes without a valid index are cleared but not descended.
        if (index < 0 || index >= nb_vars)
            continue;
        for (bdd_node* child : {n->then_node, n->else_node})
            if (child && seen.insert(child).second)
                pending.push_back(child);
    }
}

void bddpp_manager::Bdd_clear_marks(const bdd& f)
{
    Bdd_clear_marks(f.node());
}

void bddpp_manager::Bdd_global_clear_marks()
{
    one_node->mark = 0;
    if (node_map)
        node_map->for_each([](const bdd_node_key&, bdd_node* n) { n->mark = 0; });
}

long bddpp_manager::Bdd_incremental_id(bdd_node* node, long n)
{
    if (!node) {
        report_diagnostic("Warning: call bddpp_manager::Bdd_incremental_id() with null reference!");
        return n;
    }
    // A marked node was numbered earlier, so its number is kept and n is returned unchanged.
    if (node->mark)
        return n;
    node->mark = 1;
    node->local_id = n;
    // Numbering is preorder: the node, then its then sub-diagram, then its else sub-diagram. The
    // result is the next free number. Example: a lone variable gets 0, the constant 1, the else
    // edge meets the marked constant, and the result is 2.
    if (node->var_id == -1)
        return n + 1;
    const long after_then = Bdd_incremental_id(node->then_node, n + 1);
    return Bdd_incremental_id(node->else_node, after_then);
}

long bddpp_manager::Bdd_node_size(bdd_node* node)
{
    // Clearing first makes the count cover only this diagram: the number of distinct nodes, the
    // constant included.
    Bdd_clear_marks(node);
    return Bdd_incremental_id(node, 0);
}

long bddpp_manager::Bdd_size(const bdd& f)
{
    return Bdd_node_size(f.node());
}

int bddpp_manager::Bdd_is_correct(const bdd& f)
{
    // An empty handle gives 0 after a warning.
    if (!f.node()) {
        report_diagnostic("Warning: call  bddpp_manager::Bdd_is_correct() with a null reference!");
        return 0;
    }
    Bdd_clear_marks(f.node());
    // f's nodes are left marked and numbered from 1.
    Bdd_incremental_id(f.node(), 1);
    return f.node()->is_correct();
}
