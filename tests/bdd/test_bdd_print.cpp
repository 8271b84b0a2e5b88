/*
 * Tests for the text output of bddpp_manager and the network printers. The cases cover products
 * and sums of products with chosen operators, negation brackets and name prefixes and suffixes,
 * then node-by-node networks in C-like, VHDL and BLIF forms, then indented structure dumps.
 * Network printers skip marked nodes, so each test clears marks before printing. Within one
 * marking pass, a node printed by an earlier call is referenced by name and not repeated. The last
 * test joins several formats and compares them with a golden file.
 */
#include "bdd_test_util.h"
#include "kelm_test_util.h"
#include "network_printers.h"

#include <gtest/gtest.h>

#include <sstream>

using bdd_test::add_vars;

namespace {

// x, y, z (global ids 2, 3, 4) and two functions sharing the node of z:
// f = x ? y : not z (node 7, else edge inverse) and g = not x and not z,
// held as the complement of node 6 = x ? 1 : z.
struct network {
    bddpp_manager m;
    bdd x, y, z, f, g;
    network()
    {
        x = m.New_var_last("x");
        y = m.New_var_last("y");
        z = m.New_var_last("z");
        f = m.Bdd_ite(x, y, m.Bdd_not(z));
        g = m.Bdd_and(m.Bdd_not(x), m.Bdd_not(z));
    }
};

} // namespace

TEST(BddPrint, Products)
{
    bddpp_manager m;
    add_vars(m, 3);
    const bdd a = m.Bdd_var_by_index(0);
    const bdd b = m.Bdd_var_by_index(1);
    const bdd c = m.Bdd_var_by_index(2);
    const bdd cube = m.Bdd_and(m.Bdd_and(a, m.Bdd_not(b)), c);
    struct Case {
        // Argument order matches the print calls below: the AND operator, the negation opener and
        // closer, then the prefix and suffix wrapped around each variable name.
        const char *and_op, *not_op, *not_close, *prefix, *suffix;
        bdd f;
        const char* text;
    } cases[] = {
        {" and ", "not ", "", "", "", m.Bdd_and(a, m.Bdd_not(b)), "a and not b"},
        {".", "\\overline{", "}", "", "", m.Bdd_and(a, m.Bdd_not(b)), "a.\\overline{b}"},
        {" && ", "!", "", "I_", "_O", cube, "I_a_O && !I_b_O && I_c_O"},
        {"*", "(not ", ")", "", "", m.Bdd_not(c), "(not c)"},
        {" and ", "not ", "", "p", "s", m.Bdd_zero(), "0"},
        {" and ", "not ", "", "p", "s", m.Bdd_one(), "1"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(m.Print_product_to_String_pref_suff(k.and_op, k.not_op, k.not_close, k.f, k.prefix, k.suffix),
                  k.text);
        std::ostringstream out;
        // The stream variant must write exactly what the string variant returns.
        m.Print_product_pref_suff(k.and_op, k.not_op, k.not_close, out, k.f, k.prefix, k.suffix);
        EXPECT_EQ(out.str(), k.text);
    }
    EXPECT_EQ(m.Print_product_to_String(" and ", "not ", "", cube), "a and not b and c");
    std::ostringstream out;
    m.Print_product(".", "!", "", out, cube);
    EXPECT_EQ(out.str(), "a.!b.c");
}

TEST(BddPrint, SumsOfProducts)
{
    bddpp_manager m;
    add_vars(m, 3);
    const bdd a = m.Bdd_var_by_index(0);
    const bdd b = m.Bdd_var_by_index(1);
    const bdd f = m.Bdd_or(a, b);
    // Constants print the same at every level; Esterel uses tick and not tick, and VHDL uses
    // quoted bits.
    for (int level = 0; level <= 3; level++) {
        EXPECT_EQ(m.Print_sop_to_String(" or ", " and ", "not ", "", m.Bdd_zero(), level), "0") << level;
        EXPECT_EQ(m.Print_sop_to_String(" or ", " and ", "not ", "", m.Bdd_one(), level), "1") << level;
        EXPECT_EQ(Esterel_sop_string(m, m.Bdd_zero(), level), "not tick");
        EXPECT_EQ(Esterel_sop_string(m, m.Bdd_one(), level), "tick");
        EXPECT_EQ(VHDL_sop_string(m, m.Bdd_zero(), level), "'0'");
        EXPECT_EQ(VHDL_sop_string(m, m.Bdd_one(), level), "'1'");
    }
    struct Case {
        const char *or_op, *and_op, *not_op, *not_close, *prefix, *suffix;
        int level;
        const char* text;
    } cases[] = {
        {" or ", " and ", "not ", "", "", "", 0, "a or not a and b"},
        {" or ", " and ", "not ", "", "", "", 1, "a or b"},
        {" + ", ".", "\\overline{", "}", "", "", 0, "a + \\overline{a}.b"},
        {" || ", " && ", "! ", "", "E_", "", 0, "E_a || ! E_a && E_b"},
        {") or (", " and ", "not ", "", "", "", 2, "a) or (b"},
        {"+", ".", "!", "", "<", ">", 0, "<a>+!<a>.<b>"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(m.Print_sop_to_String_pref_suff(k.or_op, k.and_op, k.not_op, k.not_close, f, k.prefix, k.suffix,
                                                  k.level),
                  k.text);
        std::ostringstream out;
        m.Print_sop_pref_suff(k.or_op, k.and_op, k.not_op, k.not_close, out, f, k.prefix, k.suffix, k.level);
        EXPECT_EQ(out.str(), k.text);
    }
    std::ostringstream out;
    m.Print_sop(" + ", " * ", "!", "", out, f, 0);
    EXPECT_EQ(out.str(), "a + !a * b");
    EXPECT_EQ(Esterel_sop_string(m, f, 0), "a or not a and b");
    // VHDL brackets each product when there are several, and leaves a single product bare.
    EXPECT_EQ(VHDL_sop_string(m, f, 0), "(a) or (not a and b)");
    EXPECT_EQ(VHDL_sop_string(m, m.Bdd_and(a, m.Bdd_not(b)), 0), "a and not b");
}

TEST(BddPrint, NodeByNodeNetworks)
{
    network n;
    auto& m = n.m;
    // These ids and the complemented link of g are what the expected strings below are written
    // against.
    ASSERT_EQ(n.f.global_id(), 7);
    ASSERT_EQ(n.g.global_id(), 6);
    ASSERT_EQ(n.g.link_type(), -1);

    // A single variable: its own line; the constant is not reached.
    std::ostringstream single;
    m.Bdd_global_clear_marks();
    m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "N", single, n.x.node());
    EXPECT_EQ(single.str(), "  N[2]= x;\n");

    // Two functions after one clearing: z's node is printed once.
    std::ostringstream c;
    m.Bdd_global_clear_marks();
    // Children are printed before parents. Constant one appears as the negation of the zero text
    // with one extra leading space.
    m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "N", c, n.f.node());
    m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "N", c, n.g.node());
    EXPECT_EQ(c.str(), "  N[3]= y;\n"
                       "  N[4]= z;\n"
                       "  N[7]= x && N[3] || !x && !N[4];\n"
                       "   N[1]= !0;\n"
                       "  N[6]= x && N[1] || !x && N[4];\n");
    std::ostringstream c2;
    // Clearing only g's nodes lets z and the constant be printed again for g.
    m.Bdd_clear_marks(n.g);
    // Here the zero text is false, the line end is empty and the array name is T.
    m.Print_node_for_eval(" or ", " and ", "not(", ")", "v_", "_i", "false", "", "T", c2, n.g.node());
    EXPECT_EQ(c2.str(), "   T[1]= not(false)\n"
                        "  T[4]= v_z_i\n"
                        "  T[6]= v_x_i and T[1] or not(v_x_i) and T[4]\n");

    std::ostringstream vhdl;
    m.Bdd_global_clear_marks();
    // A reset line drives y's signal to '0', and the input line wraps the name in the prefix and
    // suffix. An unknown name writes nothing.
    VHDL_reset_input_put(m, "S", vhdl, "y");
    VHDL_input_put(m, "in_", "_x", "S", vhdl, "y");
    VHDL_input_put(m, "", "", "S", vhdl, "nope");
    // Only the two non-variable nodes and the constant get network lines; variables are reached
    // through input lines. The repeated call for g adds nothing because its nodes are already
    // marked.
    VHDL_node_network_put(m, "S", vhdl, n.f.node());
    VHDL_node_network_put(m, "S", vhdl, n.g.node());
    VHDL_node_network_put(m, "S", vhdl, n.g.node());
    EXPECT_EQ(vhdl.str(), "      S(3) <= '0';\n"
                          "      S(3) <= in_y_x;\n"
                          "      S(7) <= (S(2) and S(3)) or (not S(2) and not S(4));\n"
                          "      S(1) <= '1';\n"
                          "      S(6) <= (S(2) and S(1)) or (not S(2) and S(4));\n");
    // Printing leaves y's node marked with 1.
    EXPECT_EQ(n.y.node()->get_mark(), 1);
    EXPECT_EQ(VHDL_node_name(n.f, "S"), "S(7)");
    // A complemented handle gets not in front of the signal name.
    EXPECT_EQ(VHDL_node_name(n.g, "sig"), "not sig(6)");

    std::ostringstream blif;
    m.Bdd_global_clear_marks();
    BLIF_node_network_put(m, "", "", "n", blif, n.f.node());
    BLIF_node_network_put(m, "", "", "n", blif, n.g.node());
    // Each node becomes a .names block, with variables as one-input buffers and the constant as a
    // single row 1. The inverted else edge of node 7 shows as 0 in the last input column, against
    // 1 for node 6.
    EXPECT_EQ(blif.str(), ".names y n_3\n1 1\n\n"
                          ".names z n_4\n1 1\n\n"
                          ".names x n_3 n_4 n_7\n11- 1\n0-0 1\n\n"
                          ".names n_1\n1\n\n"
                          ".names x n_1 n_4 n_6\n11- 1\n0-1 1\n\n");
    std::ostringstream blif2;
    m.Bdd_global_clear_marks();
    // The prefix and suffix wrap only the input name; node names are the given base, an underscore
    // and the node's id.
    BLIF_node_network_put(m, "I(", ")", "w", blif2, n.x.node());
    EXPECT_EQ(blif2.str(), ".names I(x) w_2\n1 1\n\n");
}

TEST(BddPrint, StructureDumps)
{
    network n;
    auto& m = n.m;
    std::ostringstream out;
    // Complemented edges are wrapped in not( ). Node numbers restart at 0 in each dump, and the
    // constant shows index -1.
    m.Print_bdd_structure(out, n.f);
    m.Print_bdd_structure(out, n.g);
    m.Print_bdd_structure(out, n.x);
    EXPECT_EQ(out.str(), "if x (node: 0,index: 0)\n"
                         "  y (node: 1,index: 1)\n"
                         "else (not x)\n"
                         "  not(\n"
                         "      z (node: 3,index: 2)\n"
                         "     )\n"
                         "not(\n"
                         "     if x (node: 0,index: 0)\n"
                         "       1 (node: 1,index: -1)\n"
                         "     else (not x)\n"
                         "       z (node: 2,index: 2)\n"
                         "   )\n"
                         "x (node: 0,index: 0)\n");
}

// Node networks, covers and dumps of a few functions of four variables.
TEST(BddPrint, GoldenOfSharedFunctions)
{
    bddpp_manager m;
    add_vars(m, 4);
    const bdd a = m.Bdd_var_by_index(0);
    const bdd b = m.Bdd_var_by_index(1);
    const bdd c = m.Bdd_var_by_index(2);
    const bdd d = m.Bdd_var_by_index(3);
    // bcd and cd appear in several functions, so their nodes are shared across the three outputs.
    const bdd cd = m.Bdd_xor(c, d);
    const bdd bcd = m.Bdd_and(b, cd);
    std::vector<bdd> functions;
    functions.push_back(m.Bdd_ite(a, bcd, m.Bdd_or(bcd, m.Bdd_not(c))));
    functions.push_back(m.Bdd_or(m.Bdd_and(a, m.Bdd_not(b)), cd));
    const bdd ac = m.Bdd_or(a, c);
    const bdd bd = m.Bdd_or(b, d);
    functions.push_back(m.Bdd_not(m.Bdd_and(ac, bd)));

    std::ostringstream out;
    out << "-- C\n";
    // One marking pass per format, so each shared node is printed once across all three functions.
    m.Bdd_global_clear_marks();
    for (const bdd& f : functions) {
        m.Print_node_for_eval(" || ", " && ", "!", "", "", "", "0", ";", "N", out, f.node());
        // A complemented handle is read through ! on its node's value.
        out << "  out= " << (f.link_type() == -1 ? "!" : "") << "N[" << f.global_id() << "];\n";
    }
    out << "-- VHDL\n";
    m.Bdd_global_clear_marks();
    for (int i = 0; i < 4; i++)
        VHDL_input_put(m, "", "", "S", out, m.Name_var_by_index(i));
    for (const bdd& f : functions) {
        VHDL_node_network_put(m, "S", out, f.node());
        out << "      out <= " << VHDL_node_name(f, "S") << ";\n";
    }
    out << "-- BLIF\n";
    m.Bdd_global_clear_marks();
    for (const bdd& f : functions)
        BLIF_node_network_put(m, "", "", "net", out, f.node());
    out << "-- covers\n";
    for (const bdd& f : functions)
        for (int level = 0; level <= 3; level++)
            out << level << ": " << m.Print_sop_to_String(" + ", ".", "!", "", f, level) << "\n";
    out << "-- structures\n";
    for (const bdd& f : functions)
        m.Print_bdd_structure(out, f);
    // Any change in order, spacing or node numbering in these printers shows up here as a mismatch
    // with the golden text.
    EXPECT_EQ(out.str(), kelm_test::read_file(kelm_test::source_path("tests/golden/bdd/shared_functions.txt")));
}
