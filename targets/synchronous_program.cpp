/*
 * Records assignments in the order they are written, with a map from signal to index for lookup.
 * Assigning a signal again appends a new entry and points the map at it.
 */
#include "synchronous_program.h"

#include <algorithm>

void synchronous_program::assign(const String& signal, const bdd& function)
{
    assigned[signal] = assignments.size();
    assignments.push_back({signal, function});
}

bdd synchronous_program::function_of(const String& signal) const
{
    auto found = assigned.find(signal);
    return found == assigned.end() ? bdd() : assignments[found->second].function;
}

bool synchronous_program::is_output(const String& signal) const
{
    return std::find(outputs.begin(), outputs.end(), signal) != outputs.end();
}
