/*
 * Decides how each name of a program is written in a target language. One table per language gives
 * its case sensitivity, its identifier rule and its reserved words. name_renamings takes the names
 * in order and changes the spelling of three kinds of name: one the language cannot read becomes
 * its legal form; a reserved one gets a "_kw" suffix; and, in a case-insensitive language, one
 * that differs from an earlier kept name only in case gets a number. Every spelling chosen is
 * added to a taken set that starts with all the original names, so later choices avoid both.
 */
#include "target_names.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

// Which names a language reads as one identifier.
enum class identifier_rule {
    c,      // letters, digits and "_", not a digit first
    letter, // letters, digits and "_", a letter first
    vhdl,   // as letter, and no "__" nor a trailing "_"
    blif,   // any characters but blanks, "#" (a comment) and "\\" (a continuation)
};

struct language_table {
    const char* name;
    // When true, names are compared in lower case, both against the reserved words and against
    // each other.
    bool ignores_case;
    identifier_rule rule;
    // Words are looked up through key(), so a case-insensitive language must store its words in
    // lower case, as the VHDL table does.
    std::set<String> words;
};

// Each table: the reserved words of the language, then the names that the
// generated files of that language define or use themselves.
const language_table& table_of(target_language language)
{
    // In the order of target_language.
    static const language_table tables[] = {
        {
            "C",
            false,
            identifier_rule::c,
            {"auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
             "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return", "short", "signed",
             "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while",
             "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary", "_Noreturn",
             "_Static_assert", "_Thread_local", "_BitInt", "_Decimal32", "_Decimal64", "_Decimal128", "alignas",
             "alignof", "bool", "constexpr", "false", "nullptr", "static_assert", "thread_local", "true", "typeof",
             "typeof_unqual", "asm",
             // The node array of the equational reaction function, N + "_def_node".
             "def_node"}},
        {
            "Arduino",
            false,
            identifier_rule::c,
            {// C++
             "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
             "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
             "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default",
             "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float",
             "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not",
             "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
             "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static", "static_assert",
             "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef",
             "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while",
             "xor", "xor_eq",
             // The Arduino core: the sketch's entry points, its constants and
             // macros, its functions without parameters and its types.
             "setup", "loop", "HIGH", "LOW", "INPUT", "OUTPUT", "INPUT_PULLUP", "LED_BUILTIN", "PI", "HALF_PI",
             "TWO_PI", "DEG_TO_RAD", "RAD_TO_DEG", "EULER", "SERIAL", "DISPLAY", "LSBFIRST", "MSBFIRST", "CHANGE",
             "FALLING", "RISING", "DEFAULT", "EXTERNAL", "INTERNAL", "INTERNAL1V1", "INTERNAL2V56", "NOT_A_PIN",
             "NOT_A_PORT", "NOT_AN_INTERRUPT", "NOT_ON_TIMER", "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "F",
             "_BV", "min", "max", "abs", "constrain", "round", "radians", "degrees", "sq", "interrupts", "noInterrupts",
             "sei", "cli", "clockCyclesPerMicrosecond", "clockCyclesToMicroseconds", "microsecondsToClockCycles",
             "lowByte", "highByte", "bitRead", "bitSet", "bitClear", "bitWrite", "bit", "digitalPinToPort",
             "digitalPinToBitMask", "digitalPinToTimer", "digitalPinToInterrupt", "analogInPinToBit",
             "portOutputRegister", "portInputRegister", "portModeRegister", "pinMode", "digitalWrite", "digitalRead",
             "analogRead", "analogReference", "analogWrite", "millis", "micros", "delay", "delayMicroseconds",
             "pulseIn", "pulseInLong", "shiftOut", "shiftIn", "attachInterrupt", "detachInterrupt", "init",
             "initVariant", "main", "yield", "tone", "noTone", "random", "randomSeed", "map", "makeWord", "word",
             "boolean", "byte", "String", "Serial", "Serial1", "Serial2", "Serial3",
             // The user functions the sketch calls, and the equational node array.
             "my_setup", "my_before", "my_after", "def_node"}},
        {
            "VHDL",
            true,
            identifier_rule::vhdl,
            {"abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert", "assume",
             "assume_guarantee", "attribute", "begin", "block", "body", "buffer", "bus", "case", "component",
             "configuration", "constant", "context", "cover", "default", "disconnect", "downto", "else", "elsif", "end",
             "entity", "exit", "fairness", "file", "for", "force", "function", "generate", "generic", "group",
             "guarded", "if", "impure", "in", "inertial", "inout", "is", "label", "library", "linkage", "literal",
             "loop", "map", "mod", "nand", "new", "next", "nor", "not", "null", "of", "on", "open", "or", "others",
             "out", "package", "parameter", "port", "postponed", "procedure", "process", "property", "protected",
             "pure", "range", "record", "register", "reject", "release", "rem", "report", "restrict",
             "restrict_guarantee", "return", "rol", "ror", "select", "sequence", "severity", "signal", "shared", "sla",
             "sll", "sra", "srl", "strong", "subtype", "then", "to", "transport", "type", "unaffected", "units",
             "until", "use", "variable", "vmode", "vprop", "vunit", "wait", "when", "while", "with", "xnor", "xor",
             // The signal types, and the reset and clock ports.
             "bit", "std_logic", "reset", "clk"}},
        {
            "Lustre",
            false,
            identifier_rule::letter,
            {"and", "assert", "body", "bool", "const", "current", "div", "else", "end", "enum", "extern", "false",
             "fby", "float", "function", "if", "include", "int", "is", "let", "merge", "mod", "model", "needs", "node",
             "nor", "not", "of", "operator", "or", "package", "pre", "provides", "real", "returns", "step", "struct",
             "tel", "then", "true", "type", "unsafe", "uses", "var", "when", "with", "xor",
             // The parameter of an equational node without inputs.
             "useless"}},
        {
            "Esterel",
            false,
            identifier_rule::letter,
            {"abort", "and", "await", "call", "case", "combine", "constant", "do", "each", "else", "elsif", "emit",
             "end", "every", "exec", "exit", "false", "function", "halt", "handle", "if", "immediate", "in", "input",
             "inputoutput", "loop", "module", "not", "nothing", "or", "output", "pause", "positive", "pre", "present",
             "procedure", "relation", "repeat", "return", "run", "sensor", "signal", "suspend", "sustain", "task",
             "then", "tick", "timeout", "times", "trap", "true", "type", "upto", "var", "watching", "weak", "when",
             "with",
             // The register module that the file runs.
             "my_pre"}},
        {
            "Vemo",
            false,
            identifier_rule::c,
            {"module", "Input", "Output", "local", "Mealy", "Machine", "Register", "end", "and", "or", "not"}},
        {
            "TEV",
            false,
            identifier_rule::c,
            {"state", "inputs", "locals", "initial", "transition", "definitions", "and", "or", "not"}},
        {
            "Verilog",
            false,
            identifier_rule::c,
            {// Verilog-2005
             "always", "and", "assign", "automatic", "begin", "buf", "bufif0", "bufif1", "case", "casex", "casez",
             "cell", "cmos", "config", "deassign", "default", "defparam", "design", "disable", "edge", "else", "end",
             "endcase", "endconfig", "endfunction", "endgenerate", "endmodule", "endprimitive", "endspecify",
             "endtable", "endtask", "event", "for", "force", "forever", "fork", "function", "generate", "genvar",
             "highz0", "highz1", "if", "ifnone", "incdir", "include", "initial", "inout", "input", "instance",
             "integer", "join", "large", "liblist", "library", "localparam", "macromodule", "medium", "module", "nand",
             "negedge", "nmos", "nor", "noshowcancelled", "not", "notif0", "notif1", "or", "output", "parameter",
             "pmos", "posedge", "primitive", "pull0", "pull1", "pulldown", "pullup", "pulsestyle_ondetect",
             "pulsestyle_onevent", "rcmos", "real", "realtime", "reg", "release", "repeat", "rnmos", "rpmos", "rtran",
             "rtranif0", "rtranif1", "scalared", "showcancelled", "signed", "small", "specify", "specparam", "strong0",
             "strong1", "supply0", "supply1", "table", "task", "time", "tran", "tranif0", "tranif1", "tri", "tri0",
             "tri1", "triand", "trior", "trireg", "unsigned", "use", "uwire", "vectored", "wait", "wand", "weak0",
             "weak1", "while", "wire", "wor", "xnor", "xor",
             // SystemVerilog, as which simulators and linters read .v files
             // by default or in their usual modes.
             "accept_on", "alias", "always_comb", "always_ff", "always_latch", "assert", "assume", "before", "bind",
             "bins", "binsof", "bit", "break", "byte", "chandle", "checker", "class", "clocking", "const",
             "constraint", "context", "continue", "cover", "covergroup", "coverpoint", "cross", "dist", "do",
             "endchecker", "endclass", "endclocking", "endgroup", "endinterface", "endpackage", "endprogram",
             "endproperty", "endsequence", "enum", "eventually", "expect", "export", "extends", "extern", "final",
             "first_match", "foreach", "forkjoin", "global", "iff", "ignore_bins", "illegal_bins", "implements",
             "implies", "import", "inside", "int", "interconnect", "interface", "intersect", "join_any", "join_none",
             "let", "local", "logic", "longint", "matches", "modport", "nettype", "new", "nexttime", "null",
             "package", "packed", "priority", "program", "property", "protected", "pure", "rand", "randc",
             "randcase", "randsequence", "ref", "reject_on", "restrict", "return", "s_always", "s_eventually",
             "s_nexttime", "s_until", "s_until_with", "sequence", "shortint", "shortreal", "soft", "solve", "static",
             "string", "strong", "struct", "super", "sync_accept_on", "sync_reject_on", "tagged", "this",
             "throughout", "timeprecision", "timeunit", "type", "typedef", "union", "unique", "unique0", "until",
             "until_with", "untyped", "var", "virtual", "void", "wait_order", "weak", "wildcard", "with", "within",
             // The clock and reset ports, and the sink of the signals that
             // nothing reads.
             "clk", "reset", "unused"}},
        {"BLIF", false, identifier_rule::blif, {}},
        // The signals of an SC circuit are Esterel's.
        {"SC", false, identifier_rule::letter, {}},
    };
    // The table is indexed by the enumerator's value, so its entries must follow target_language's
    // order, one per enumerator.
    return tables[static_cast<int>(language)];
}

// The spelling under which the language tells names apart.
String key(const language_table& table, const String& name)
{
    // A case-sensitive language compares names byte for byte. Otherwise each byte is lowered
    // through unsigned char, so "Clk" and "CLK" share the key "clk".
    if (!table.ignores_case)
        return name;
    String lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool is_reserved(const language_table& table, const String& name)
{
    // For example, "Signal" is reserved in VHDL because its key "signal" is in the table.
    return table.words.count(key(table, name)) > 0;
}

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A character that may stand inside an identifier of the language.
bool is_name_character(identifier_rule rule, char c)
{
    // BLIF accepts any byte except space, tab, '#' and '\\', punctuation and non-ASCII bytes
    // included. Every other rule accepts only ASCII letters, digits and '_'.
    if (rule == identifier_rule::blif)
        return c != ' ' && c != '\t' && c != '#' && c != '\\';
    return is_letter(c) || is_digit(c) || c == '_';
}

bool is_legal(identifier_rule rule, const String& name)
{
    // The empty name is never legal, under any rule.
    if (name.empty())
        return false;
    for (char c : name)
        if (!is_name_character(rule, c))
            return false;
    // Once every character is known to be readable, the rule's conditions on the first and last
    // characters apply.
    switch (rule) {
    case identifier_rule::c:
        return !is_digit(name.front());
    case identifier_rule::letter:
        return is_letter(name.front());
    case identifier_rule::vhdl:
        // For example, "a__b" and "a_" are both rejected, while "a_b" passes.
        return is_letter(name.front()) && name.back() != '_' && name.find("__") == String::npos;
    case identifier_rule::blif:
        return true;
    }
    // This line is reached only by a value outside the enumerators.
    return true;
}

// The identifier of the language that stands for a name it cannot read.
String legal_form(identifier_rule rule, const String& name)
{
    String form;
    for (char c : name) {
        // Each unreadable character becomes '_', so "a-b" becomes "a_b" under the C rule.
        const char written = is_name_character(rule, c) ? c : '_';
        // VHDL collapses each run of underscores into one: "a--b" becomes "a_b".
        if (rule == identifier_rule::vhdl && written == '_' && !form.empty() && form.back() == '_')
            continue;
        form += written;
    }
    // VHDL also drops a trailing underscore: "a-" becomes "a".
    if (rule == identifier_rule::vhdl && !form.empty() && form.back() == '_')
        form.pop_back();
    // A form left empty, such as "" or the VHDL form of "-", becomes "n".
    if (form.empty())
        return "n";
    // Every rule except BLIF's prefixes a leading digit with "n_": "1x" becomes "n_1x".
    if (is_digit(form.front()) && rule != identifier_rule::blif)
        return "n_" + form;
    // Only the letter and VHDL rules reject a leading underscore: "_a" becomes "n_a", and in VHDL
    // "-a" does too. The result may still be reserved or taken, and the caller settles that.
    if (form.front() == '_' && (rule == identifier_rule::letter || rule == identifier_rule::vhdl))
        return "n" + form;
    return form;
}

} // namespace

const char* target_language_name(target_language language)
{
    return table_of(language).name;
}

std::vector<name_renaming> name_renamings(target_language language, const std::vector<String>& names)
{
    // taken starts with the keys of all the original names, so no new spelling can equal any input
    // name, even one that comes later in the list.
    const language_table& table = table_of(language);
    std::set<String> taken;
    for (const String& name : names)
        taken.insert(key(table, name));
    // A spelling is free when it is not reserved and its key is not taken.
    auto is_free = [&](const String& written) {
        return !is_reserved(table, written) && !taken.count(key(table, written));
    };
    // The first free spelling of base + "_kw", "_kw2", "_kw3"...
    auto with_kw = [&](const String& base) {
        // For example, VHDL's "begin" becomes "begin_kw", or "begin_kw2" when "begin_kw" is taken.
        String written = base + "_kw";
        for (int k = 2; !is_free(written); k++)
            written = base + "_kw" + std::to_string(k);
        return written;
    };
    // The first free spelling of base, base + "_2", "_3"...
    auto numbered = [&](const String& base) {
        String written = base;
        // The base itself is tried first. If "x" is taken, "x_2" is tried, then "x_3", and so on.
        for (int k = 2; !is_free(written); k++)
            written = base + "_" + std::to_string(k);
        return written;
    };
    std::vector<name_renaming> renamings;
    std::set<String> seen;
    // The spelling of the first name of each key that keeps its bytes.
    std::map<String, String> kept;
    for (const String& name : names) {
        // A repeated name is handled only at its first appearance.
        if (!seen.insert(name).second)
            continue;
        // The reason starts as reserved and is overwritten in the other two branches.
        name_renaming r{name, "", renaming_reason::reserved, ""};
        if (!is_legal(table.rule, name)) {
            r.reason = renaming_reason::not_a_name;
            const String form = legal_form(table.rule, name);
            // A legal form may itself be reserved and then gets "_kw". Otherwise it is numbered:
            // with "a_b" among the names, "a-b" becomes "a_b_2".
            r.written = is_reserved(table, form) ? with_kw(form) : numbered(form);
        } else if (is_reserved(table, name)) {
            // A legal but reserved name gets "_kw", as C's "int" becomes "int_kw".
            r.written = with_kw(name);
        } else {
            // The first legal, unreserved name of each key keeps its spelling and produces no
            // renaming. A later name with the same key and a different spelling is a case clash:
            // in VHDL, "Start" stays and then "START" becomes "START_2".
            auto first = kept.emplace(key(table, name), name).first;
            if (first->second == name)
                continue;
            r.reason = renaming_reason::case_clash;
            r.clashes_with = first->second;
            r.written = numbered(name);
        }
        // The key of the chosen spelling is added to taken, so later renamings avoid it.
        taken.insert(key(table, r.written));
        renamings.push_back(r);
    }
    // Only names whose spelling changes are returned, in the order of their first appearance.
    return renamings;
}

std::vector<std::pair<String, String>> renaming_pairs(const std::vector<name_renaming>& renamings)
{
    std::vector<std::pair<String, String>> pairs;
    // The pairs keep the order of the renamings, each name with its written spelling.
    for (const name_renaming& r : renamings)
        pairs.emplace_back(r.name, r.written);
    return pairs;
}
