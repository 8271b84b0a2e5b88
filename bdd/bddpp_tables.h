// Tables inside a BDD manager: the unique table of nodes, the shared support
// sets and the table of computed and/or results. Only the engine includes it.
#ifndef KELM_BDDPP_TABLES_H
#define KELM_BDDPP_TABLES_H

#include "bddpp.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Key of a node: (variable id, then child's global id, else child's global
// id, normal else edge). Global ids are never reused, so a key names one
// node for the life of the manager.
struct bdd_node_key {
    long var_id;
    long then_id;
    long else_id;
    int normal;

    bool operator==(const bdd_node_key& o) const
    {
        return var_id == o.var_id && then_id == o.then_id && else_id == o.else_id && normal == o.normal;
    }
    // Lexicographic; it sorts as the signatures do while ids fit their fields.
    bool operator<(const bdd_node_key& o) const
    {
        if (var_id != o.var_id)
            return var_id < o.var_id;
        if (then_id != o.then_id)
            return then_id < o.then_id;
        if (else_id != o.else_id)
            return else_id < o.else_id;
        return normal < o.normal;
    }
    uint64_t hash() const;
};

// Open addressing with linear probing; removal shifts the following entries
// back, so lookups never meet tombstones.
class bdd_unique_table {
public:
    bdd_unique_table();
    bdd_node* find(const bdd_node_key& key) const;
    // Enters node under key, replacing the node already there, if any.
    void insert(const bdd_node_key& key, bdd_node* node);
    void erase(const bdd_node_key& key);
    size_t size() const { return count; }
    size_t bytes() const { return slots.capacity() * sizeof(slot); }
    template <class F> void for_each(F f) const
    {
        for (const slot& s : slots)
            if (s.node)
                f(s.key, s.node);
    }

private:
    struct slot {
        bdd_node_key key;
        bdd_node* node;
    };
    void grow();
    std::vector<slot> slots;
    size_t mask;
    size_t count;
};

// Every distinct support set is stored once; nodes point to it. The union
// for a new node is looked up by (variable, then support, else support).
class bdd_support_pool {
public:
    bdd_support_pool();
    const std::vector<long>* empty() const { return &none; }
    const std::vector<long>* of_node(long var_id, const std::vector<long>* then_support,
                                     const std::vector<long>* else_support);
    // Bytes held by the stored sets (they stay until the manager goes).
    size_t bytes() const { return stored_bytes; }
    // The same with the pool's own tables.
    size_t all_bytes() const
    {
        return stored_bytes + cache.capacity() * sizeof(recent) + sets.bucket_count() * sizeof(void*);
    }

private:
    struct vector_hash {
        size_t operator()(const std::vector<long>& v) const;
    };
    struct recent {
        long var_id;
        const std::vector<long>* then_support;
        const std::vector<long>* else_support;
        const std::vector<long>* result;
    };
    std::vector<long> none;
    std::unordered_set<std::vector<long>, vector_hash> sets;
    std::vector<recent> cache;
    size_t stored_bytes = 0;
};

// Lossy table of computed conjunctions, keyed by the operands' global ids and
// links. An entry is only trusted while no collection has freed a node since
// it was written (generation), so its result node is still alive.
class bdd_computed_table {
public:
    bdd_computed_table();
    bool find(long x_id, int a, long y_id, int b, unsigned generation, bdd_node*& r, int& link) const;
    void store(long x_id, int a, long y_id, int b, unsigned generation, bdd_node* r, int link);
    // Grows with the unique table so that large computations keep their results.
    void fit(size_t nodes);
    size_t bytes() const { return entries.capacity() * sizeof(entry); }

private:
    struct entry {
        uint64_t x;
        uint64_t y;
        bdd_node* r;
        int link;
        unsigned generation;
    };
    size_t index(uint64_t x, uint64_t y) const;
    std::vector<entry> entries;
    size_t mask;
};

// Function key (global id, then the link) -> its prime implicants, its
// level-1 cover: cube lists, each cube as its literals (variable id, value).
// Global ids are never reused, so a key names one function for the
// manager's life. No handle is kept: what a collection frees stays what it
// frees without the table.
struct bdd_covers_memo {
    std::unordered_map<uint64_t, bdd_cube_lists> primes;
    std::unordered_map<uint64_t, bdd_cube_lists> sop_1;
    size_t bytes() const;
};

#endif
