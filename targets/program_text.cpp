/*
 * Builds the text that several writers share: lists of names with prefixes, suffixes and
 * separators; the program's names under whatever renamings the manager holds at the time of the
 * call; the assignment blocks in the or/and/not notation; the choice of layout by program kind;
 * and the size of a node array, read back by scanning text that has already been written.
 */
#include "program_text.h"

#include <algorithm>
#include <iostream>

String join(const std::vector<String>& names, const String& separator, const String& prefix)
{
    String text;
    for (size_t i = 0; i < names.size(); i++) {
        // The separator goes only between names, and an empty list gives "". For example, {a, b}
        // with ", " and prefix "p_" gives "p_a, p_b".
        if (i > 0)
            text += separator;
        text += prefix + names[i];
    }
    return text;
}

std::vector<String> with_prefix(const std::vector<String>& names, const String& prefix)
{
    std::vector<String> result;
    for (const String& name : names)
        result.push_back(prefix + name);
    return result;
}

std::vector<String> with_suffix(const std::vector<String>& names, const String& suffix)
{
    std::vector<String> result;
    for (const String& name : names)
        result.push_back(name + suffix);
    return result;
}

std::vector<String> concatenation(std::initializer_list<const std::vector<String>*> parts)
{
    std::vector<String> result;
    // The parts are appended in the order given, and duplicates are kept.
    for (const std::vector<String>* part : parts)
        result.insert(result.end(), part->begin(), part->end());
    return result;
}

written_names names_as_written(const synchronous_program& program)
{
    const bddpp_manager* manager = program.manager;
    auto each = [manager](const std::vector<String>& names) {
        std::vector<String> result;
        for (const String& name : names)
            result.push_back(manager->Written_name(name));
        return result;
    };
    written_names w;
    w.module = manager->Written_name(program.name);
    // States and nexts are pushed together, so index i of both lists refers to register i.
    for (const program_register& r : program.registers) {
        w.states.push_back(manager->Written_name(r.name));
        w.nexts.push_back(manager->Written_name(r.next));
    }
    w.inputs = each(program.inputs);
    w.outputs = each(program.outputs);
    // The locals that are no next signal of a register.
    std::vector<String> nexts;
    for (const program_register& r : program.registers)
        nexts.push_back(r.next);
    // A local that is some register's next signal is left out of locals; writers reach it through
    // nexts.
    for (const String& local : program.locals)
        if (std::find(nexts.begin(), nexts.end(), local) == nexts.end())
            w.locals.push_back(manager->Written_name(local));
    return w;
}

void Equations_put(std::ostream& out, const synchronous_program& program, int level)
{
    bddpp_manager* manager = program.manager;
    for (const program_assignment& a : program.assignments) {
        out << manager->Written_name(a.signal) << " = ";
        manager->Print_sop(" or ", " and ", "not ", "", out, a.function, level);
        out << ";" << std::endl;
    }
}

void Next_states_and_outputs_put(std::ostream& out, const synchronous_program& program, int level)
{
    bddpp_manager* manager = program.manager;
    auto equation = [&](const String& signal) {
        out << "  " << manager->Written_name(signal) << "= ";
        manager->Print_sop(" or ", " and ", "not ", "", out, program.function_of(signal), level);
        out << ";" << std::endl;
    };
    // Every next-state equation is written before any output equation, and each block ends with an
    // empty line.
    for (const program_register& r : program.registers)
        equation(r.next);
    out << std::endl;
    for (const String& output : program.outputs)
        equation(output);
    out << std::endl;
}

void Put_by_kind(std::ostream& out, const synchronous_program& program, int level, file_layout situations,
                 file_layout equations)
{
    if (program.kind == program_kind::situations)
        situations(out, program, level);
    else
        equations(out, program, level);
    // The stream is flushed after either layout.
    out.flush();
}

namespace {

bool identifier_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

long node_array_size(const std::string& text, const String& name, char open)
{
    const std::string key = name + open;
    long largest = -1;
    // Each occurrence of name + open is examined. The search resumes one character past the last
    // match.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        // A match preceded by an identifier character is part of a longer name. For example,
        // "xdef_node[" does not count for "def_node".
        if (at > 0 && identifier_char(text[at - 1]))
            continue;
        size_t k = at + key.size();
        // A match not followed by a digit is skipped.
        if (k >= text.size() || text[k] < '0' || text[k] > '9')
            continue;
        long number = 0;
        for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; k++)
            number = 10 * number + (text[k] - '0');
        largest = std::max(largest, number);
    }
    // For example, "a[0]" and "a[7]" give 8. With no match, largest stays -1 and the size is 1, so
    // the array is never declared with size 0.
    return largest + 1 > 0 ? largest + 1 : 1;
}
