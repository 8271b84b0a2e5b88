/*
 * Builds, evaluates and parses boolean expression trees apart from the engine, to serve as a
 * reference reading. reference_parse prechecks the raw text, scan splits it into tokens classified
 * against a fixed keyword table, and reader walks them by recursive descent: an optional
 * <priority> prefix, then OR/XOR/XNOR over AND terms over NOT, brackets, names and the constants 0
 * and 1. Alongside the tree, reader counts the symbols an LALR stack would hold and throws once
 * the bound is passed; run turns those exceptions into REFUSED and EXHAUSTED outcomes. evaluate
 * and collect_names then walk an accepted tree.
 */
#include "reference_expression.h"

#include <algorithm>

namespace fuzz_ref {

expr_ptr leaf(expr::kind_t kind, const std::string& name)
{
    expr_ptr e(new expr);
    e->kind = kind;
    e->name = name;
    return e;
}

expr_ptr unary(expr_ptr operand)
{
    expr_ptr e(new expr);
    e->kind = expr::NOT;
    // NOT keeps its single operand in left and leaves right null, which collect_names relies on
    // when it skips absent children.
    e->left = std::move(operand);
    return e;
}

expr_ptr binary(expr::kind_t kind, expr_ptr left, expr_ptr right)
{
    expr_ptr e(new expr);
    e->kind = kind;
    e->left = std::move(left);
    e->right = std::move(right);
    return e;
}

// Recurses over the tree; AND and OR short-circuit, so value is not called for names in a right
// operand that cannot change the result.
bool evaluate(const expr& e, const std::function<bool(const std::string&)>& value)
{
    switch (e.kind) {
    case expr::ZERO:
        return false;
    case expr::ONE:
        return true;
    case expr::NAME:
        return value(e.name);
    case expr::NOT:
        return !evaluate(*e.left, value);
    case expr::AND:
        return evaluate(*e.left, value) && evaluate(*e.right, value);
    case expr::OR:
        return evaluate(*e.left, value) || evaluate(*e.right, value);
    case expr::XOR:
        return evaluate(*e.left, value) != evaluate(*e.right, value);
    case expr::XNOR:
        return evaluate(*e.left, value) == evaluate(*e.right, value);
    }
    // Reached only for a kind outside the enum.
    return false;
}

void collect_names(const expr& e, std::vector<std::string>& names)
{
    // Pre-order, left before right, with a linear search keeping first occurrences: "b and a or b"
    // yields b, a.
    if (e.kind == expr::NAME && std::find(names.begin(), names.end(), e.name) == names.end())
        names.push_back(e.name);
    if (e.left)
        collect_names(*e.left, names);
    if (e.right)
        collect_names(*e.right, names);
}

namespace {

// END closes the token list; PRIO_OPEN and PRIO_CLOSE bracket the priority prefix.
enum token_kind { END, OR, AND, XOR, XNOR, NOT, OPEN, CLOSE, PRIO_OPEN, PRIO_CLOSE, ZERO, ONE, NAME };

struct token {
    token_kind kind;
    std::string text;
};

bool name_byte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == ',' || c == '@';
}

// Exact match against the table, anything else is a NAME: "And" is a name, and so is a stray byte
// such as "#". A "." alone is AND, but "a.b" scans as one name because "." is a name byte.
token_kind classify(const std::string& t)
{
    static const struct {
        const char* text;
        token_kind kind;
    } table[] = {
        {"or", OR},   {"OR", OR},     {"+", OR},     {"|", OR},     {"and", AND},        {"AND", AND},
        {".", AND},   {"&", AND},     {"xor", XOR},  {"XOR", XOR},  {"xnor", XNOR},      {"XNOR", XNOR},
        {"not", NOT}, {"NOT", NOT},   {"!", NOT},    {"~", NOT},    {"(", OPEN},         {"[", OPEN},
        {")", CLOSE}, {"]", CLOSE},   {"<", PRIO_OPEN}, {">", PRIO_CLOSE}, {"0", ZERO},   {"1", ONE},
    };
    for (const auto& entry : table)
        if (t == entry.text)
            return entry.kind;
    return NAME;
}

// Tokens separated by blanks; a name is a run of letters, digits, "_", ".",
// "," and "@", a "-" takes the digits and periods after it, any other byte
// stands alone.
std::vector<token> scan(const std::string& text)
{
    std::vector<token> tokens;
    size_t p = 0;
    for (;;) {
        while (p < text.size() && text[p] == ' ')
            ++p;
        if (p == text.size())
            break;
        // Every token is at least one byte, so the loop always advances; text of blanks only
        // yields just END.
        size_t end = p + 1;
        if (text[p] == '-') {
            while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
                ++end;
        } else if (name_byte(text[p])) {
            while (end < text.size() && name_byte(text[end]))
                ++end;
        }
        std::string t = text.substr(p, end - p);
        tokens.push_back({classify(t), t});
        p = end;
    }
    // The END sentinel lets current() look one past the last real token without bounds checks.
    tokens.push_back({END, ""});
    return tokens;
}

// Thrown from deep in the descent and caught in run: exhausted when the stack bound is passed,
// refused on a syntax error.
struct exhausted {};
struct refused {};

// Recursive descent that keeps the count of grammar symbols the LALR parser
// holds on its stack at the same point: one state per symbol plus the first.
class reader {
public:
    reader(const std::vector<token>& tokens, int max_states) : tokens(tokens), max_states(max_states) {}

    parse_outcome run()
    {
        parse_outcome o;
        try {
            read_priority(o);
            o.tree = read_expr();
            o.status = parse_outcome::ACCEPTED;
        } catch (const exhausted&) {
            o.status = parse_outcome::EXHAUSTED;
            o.tree.reset();
            o.prio = 0;
        } catch (const refused&) {
            o.status = parse_outcome::REFUSED;
            o.tree.reset();
            o.prio = 0;
        }
        return o;
    }

private:
    const token& current() const { return tokens[position]; }

    // The stack holds one state per symbol plus the initial one, so with max_states 5 pushing the
    // fifth symbol throws.
    void push()
    {
        ++symbols;
        if (1 + symbols > max_states)
            throw exhausted();
    }
    void shift()
    {
        push();
        ++position;
    }
    // A rule of length n becomes one symbol.
    void reduce(int n)
    {
        if (n == 0)
            push();
        else
            symbols -= n - 1;
    }

    // Without "<" the empty priority rule is reduced, adding one symbol. With it, the value may be
    // "1" (scanned as ONE), "other" or "default" for -1, or digits with leading zeros dropped:
    // "<007>" gives 7, "<000>" gives 0; a lone "0" scans as ZERO and is refused.
    void read_priority(parse_outcome& o)
    {
        if (current().kind != PRIO_OPEN) {
            reduce(0);
            return;
        }
        shift();
        const token value = current();
        if (value.kind == ONE) {
            o.prio = 1;
        } else if (value.kind == NAME && (value.text == "other" || value.text == "default")) {
            o.prio = -1;
        } else if (value.kind == NAME && !value.text.empty() &&
                   std::all_of(value.text.begin(), value.text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            size_t first = value.text.find_first_not_of('0');
            std::string digits = first == std::string::npos ? "0" : value.text.substr(first);
            // More than nine significant digits may not fit an int, so the flag is set and prio
            // stays 0.
            if (digits.size() > 9) {
                o.prio_out_of_range = true;
            } else {
                o.prio = std::stoi(digits);
            }
        } else {
            throw refused();
        }
        shift();
        // The value is reduced to one symbol, then "<" value ">" to one.
        reduce(1);
        if (current().kind != PRIO_CLOSE)
            throw refused();
        shift();
        reduce(3);
    }

    // OR, XOR and XNOR share one level and group to the left: "a or b xor c" is xor(or(a,b),c).
    // Trace for "a and b": priority 1 symbol, a 2, "and" 3, b 4, reduce(3) back to 2, so the stack
    // peaks at five states.
    expr_ptr read_expr()
    {
        expr_ptr e = read_term();
        reduce(1);
        for (;;) {
            token_kind k = current().kind;
            if (k != OR && k != XOR && k != XNOR)
                return e;
            shift();
            expr_ptr right = read_term();
            reduce(3);
            e = binary(k == OR ? expr::OR : k == XOR ? expr::XOR : expr::XNOR, std::move(e), std::move(right));
        }
    }

    // AND binds tighter than the operators of read_expr: "a or b and c" is or(a, and(b,c)).
    expr_ptr read_term()
    {
        expr_ptr e = read_factor();
        reduce(1);
        while (current().kind == AND) {
            shift();
            expr_ptr right = read_factor();
            reduce(3);
            e = binary(expr::AND, std::move(e), std::move(right));
        }
        return e;
    }

    expr_ptr read_factor()
    {
        const token t = current();
        switch (t.kind) {
        case OPEN: {
            shift();
            expr_ptr e = read_expr();
            if (current().kind != CLOSE)
                throw refused();
            shift();
            reduce(3);
            return e;
        }
        case NOT: {
            shift();
            // NOT takes a single factor, so "not a and b" is and(not a, b); repeated nots recurse.
            expr_ptr e = read_factor();
            reduce(2);
            return unary(std::move(e));
        }
        case NAME:
            shift();
            reduce(1);
            return leaf(expr::NAME, t.text);
        case ZERO:
            shift();
            reduce(1);
            return leaf(expr::ZERO);
        case ONE:
            shift();
            reduce(1);
            return leaf(expr::ONE);
        // Any other token, END or a ")" where a factor is due included, is a syntax error.
        default:
            throw refused();
        }
    }

    // Refers to the caller's vector; reference_parse passes a temporary that lives until run
    // returns.
    const std::vector<token>& tokens;
    int max_states;
    size_t position = 0;
    int symbols = 0;
};

} // namespace

parse_outcome reference_parse(const std::string& text, int max_states)
{
    parse_outcome o;
    // Empty text returns EMPTY with no tree and priority 0; text of blanks is not empty and goes
    // on to the parser.
    if (text.empty())
        return o;
    // Only counts are compared, so ")(" passes here and fails later in the descent; square
    // brackets are not counted.
    if (text.find('/') != std::string::npos ||
        std::count(text.begin(), text.end(), '(') != std::count(text.begin(), text.end(), ')')) {
        o.status = parse_outcome::PRECHECK;
        return o;
    }
    return reader(scan(text), max_states).run();
}

} // namespace fuzz_ref
