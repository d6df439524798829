// The config parser: generated tables, tokenizers, UTF-8 decoding, error
// reports, retry of pending alternatives, and malformed input of every size.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ConfigDump.hpp"
#include "tests/support/Thrown.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/WidgetConfig.hpp"

namespace {

using namespace zq::wendel;

// An int, so that it compares directly with the terminal numbers stored in the fork cells.
constexpr int ident = int(Terminal::Identifier);

// Symbol names of a state's items, for telling states apart.
bool stateHasItemBefore(const GrammarTables& g, int state, const std::string& symbol) {
    for (const EntryInfo& e : g.entries[state]) {
        const RuleInfo& r = g.rules[e.rule];
        // The dot is the number of symbols already read. When it equals the rule's length the item
        // is complete and no symbol follows, so the length test must come before the index.
        if (e.dot < r.length && g.symbolName(r.symbols[e.dot]) == symbol) return true;
    }
    return false;
}

// The id is the position in the name list. An unknown name gives the list's size, which is no
// valid id, so callers must pass a name the grammar has.
int nonterminalId(const GrammarTables& g, const std::string& name) {
    return int(std::find(g.nonterminalNames.begin(), g.nonterminalNames.end(), name) - g.nonterminalNames.begin());
}

// Pins the size of the generated tables, then sorts the fork cells by value. A value of 0, 1 or 2
// in a cell is not an action itself but an index into forkFirst and forkAlternative, which hold
// the two actions to try. A grammar change that adds an ambiguity shows up here as a new fork
// value, state or lookahead.
TEST(ConfigGrammar, MainTablesHave103StatesAndForkOnlyAtTheThreeAmbiguousCells) {
    const GrammarTables& g = mainGrammar();
    EXPECT_EQ(g.stateCount, 103);
    ASSERT_EQ(g.rules.size(), 54u);
    ASSERT_EQ(g.nonterminalNames.size(), 24u);

    std::set<int> fork0States, fork1Lookaheads, fork1States, fork2States;
    for (const ForkCell& cell : g.forkCells) {
        switch (cell.value) {
        case 0:
            EXPECT_EQ(cell.terminal, ident) << "state " << cell.state;
            fork0States.insert(cell.state);
            break;
        case 1:
            fork1States.insert(cell.state);
            fork1Lookaheads.insert(cell.terminal);
            break;
        case 2:
            EXPECT_EQ(cell.terminal, int(Terminal::OpenParen));
            fork2States.insert(cell.state);
            break;
        default: ADD_FAILURE() << "fork value " << cell.value;
        }
        // The separate list of fork cells must agree with what a lookup in the packed table
        // returns.
        EXPECT_EQ(g.action(cell.state, terminalCode(cell.terminal)), cell.value);
    }
    // An identifier that starts a body item: exactly the states that expect a body.
    std::set<int> bodyStarts;
    for (int s = 0; s < g.stateCount; ++s)
        if (stateHasItemBefore(g, s, "WidgetBody") || stateHasItemBefore(g, s, "WidgetTypeSpecBody"))
            bodyStarts.insert(s);
    EXPECT_EQ(fork0States, bodyStarts);
    EXPECT_FALSE(fork0States.empty());

    // A whole "value ;": one state, on what may follow a property assignment.
    EXPECT_EQ(fork1States.size(), 1u);
    // A closing brace ends the body; the other four can each begin the next item, such as ".n;" or
    // "[hfill] new B b".
    std::set<int> afterAssignment = {int(Terminal::CloseBrace), int(Terminal::New), int(Terminal::Dot),
                                     int(Terminal::Attributes), ident};
    EXPECT_EQ(fork1Lookaheads, afterAssignment);

    // An identifier followed by "(" inside a value: one state.
    ASSERT_EQ(fork2States.size(), 1u);
    EXPECT_TRUE(stateHasItemBefore(g, *fork2States.begin(), "\\("));

    // The fork actions: shift the identifier or reduce empty layout
    // attributes; reduce 28 or 32; shift "(" or reduce 48.
    EXPECT_GE(g.forkFirst[0], 128);
    EXPECT_LT(g.forkFirst[0], 256);
    EXPECT_EQ(g.forkAlternative[0], 256 + 26);
    EXPECT_EQ(g.forkFirst[1], 256 + 28);
    EXPECT_EQ(g.forkAlternative[1], 256 + 32);
    EXPECT_GE(g.forkFirst[2], 128);
    EXPECT_LT(g.forkFirst[2], 256);
    EXPECT_EQ(g.forkAlternative[2], 256 + 48);

    // Accept after a whole Document, on the end of the text.
    int afterDocument = g.gotoState(0, nonterminalId(g, "Document"));
    EXPECT_EQ(g.action(afterDocument, terminalCode(0)), 3);
}

TEST(ConfigGrammar, WhitespaceTablesHave17StatesAndNoForks) {
    const GrammarTables& g = whitespaceGrammar();
    EXPECT_EQ(g.stateCount, 17);
    EXPECT_EQ(g.rules.size(), 14u);
    EXPECT_TRUE(g.forkCells.empty());
    // Codes below 3 are left out of the check. With 17 states and 14 rules the accepted values are
    // 0, 16 to 45 and 48. These ranges differ from those of the main tables, so an action number
    // means nothing without its grammar.
    for (int s = 0; s < g.stateCount; ++s)
        for (int code = 3; code < g.tokenCodeCount(); ++code) {
            int v = g.action(s, code);
            EXPECT_TRUE(v == 0 || (v >= 16 && v < 16 + g.stateCount) || (v >= 32 && v < 32 + 14) || v == 48)
                << "state " << s << " code " << code << " value " << v;
        }
}

TEST(ConfigGrammar, PackedTablesKeepEveryActionOfTheirState) {
    // Row displacement: a lookup outside a state's own cells is an error,
    // never another state's action.
    for (const GrammarTables* g : {&mainGrammar(), &whitespaceGrammar()}) {
        int cells = 0;
        for (int s = 0; s < g->stateCount; ++s)
            for (int code = 0; code < g->tokenCodeCount(); ++code) {
                // All rows share one array, each shifted by its base, and actionCheck names the
                // state that owns a cell. With base 40, code 5 looks at cell 45, which counts only
                // if its owner is s. A negative sum would wrap to a huge index and fail the size
                // test.
                std::size_t at = std::size_t(g->actionBase[s] + code);
                bool own = at < g->actionCheck.size() && g->actionCheck[at] == s;
                cells += own;
                if (!own) {
                    EXPECT_EQ(g->action(s, code), g->errorValue);
                }
            }
        // Free cells have a negative owner. As a state reaches a cell by one code at most, equal
        // totals mean that each owned cell can be reached by its owner with a valid code.
        int used = int(std::count_if(g->actionCheck.begin(), g->actionCheck.end(), [](int c) { return c >= 0; }));
        EXPECT_EQ(cells, used);
        // Packing must save room: the array has to be smaller than a full table of states times
        // codes.
        EXPECT_LT(g->actionCheck.size(), std::size_t(g->stateCount * g->tokenCodeCount()));
    }
}

struct TokenCase {
    const char* text;
    int id; // -1: no match
    // In bytes, not characters, and 0 when there is no match.
    std::size_t length;
};

// "import" fits both the keyword and an identifier with 6 bytes, and the lower id 1 wins;
// "imports" is longer as an identifier, so 17 wins. A fraction needs a digit after the dot, so
// "1." matches just the "1". A backslash keeps a quote inside a string only if another quote
// follows: "a\"b" is 6 bytes long, while "a\" alone still matches with 4. Attributes end at the
// first "]", even after a second "[".
TEST(ConfigTokenizer, LongestMatchThenLowerId) {
    // clang-format off
    const TokenCase cases[] = {
        {"import", 1, 6}, {"imports", 17, 7}, {"import_x", 17, 8}, {"new2", 17, 4}, {"new x", 6, 3},
        {"graphic", 11, 7}, {"graphic2", 17, 8}, {"true", 15, 4}, {"truex", 17, 5}, {"false)", 16, 5},
        {"1.5", 19, 3}, {"1.", 18, 1}, {"-.5", 19, 3}, {".5", 19, 2}, {"9a", 18, 1}, {"1e5", 18, 1},
        {"1_000", 18, 5}, {"1_0.5_", 19, 6}, {"-3;", 18, 2}, {"_x", 17, 2},
        {"[a]b", 9, 3}, {"[a\n[b]]", 9, 6}, {"[\xc3\xa9]", 9, 4},
        {"\"a\\\"b\" x", 20, 6}, {"\"a\\\"", 20, 4}, {"\"two\nlines\"", 20, 11}, {"\"\"", 20, 2},
        {".", 7, 1}, {"@", 5, 1}, {"{", 3, 1}, {"}", 4, 1}, {";", 8, 1}, {"=", 10, 1}, {"(", 12, 1},
        {")", 13, 1}, {",", 14, 1},
        {"[]", -1, 0}, {"#", -1, 0}, {"-", -1, 0}, {"-x", -1, 0}, {"/", -1, 0}, {"\xc3\xa9", -1, 0},
        {"\"open", -1, 0}, {"[open", -1, 0}, {"", -1, 0},
    };
    // clang-format on
    for (const TokenCase& c : cases) {
        TokenMatch m = scanToken(c.text);
        // The id is read only after matched(), so a failed scan compares as -1.
        EXPECT_EQ(m.matched() ? m.id : -1, c.id) << c.text;
        EXPECT_EQ(m.length, c.length) << c.text;
    }
}

TEST(ConfigTokenizer, WhitespaceTokens) {
    // clang-format off
    const TokenCase cases[] = {
        {"  \t\r\nx", 1, 5}, {"// c +/\nx", 2, 7}, {"//", 2, 2}, {"/* a +/ */x", 3, 10}, {"/**/", 3, 4},
        {"/*/", 9, 1}, {"/* open", 9, 1}, {"/+", 4, 2}, {"+/", 5, 2}, {"ab{c}\xc3\xa9#", 6, 7},
        {"+a", 7, 1}, {"*", 8, 1}, {"/x", 9, 1}, {"#", -1, 0}, {"\x01", 6, 1},
    };
    // clang-format on
    for (const TokenCase& c : cases) {
        TokenMatch m = scanWhitespaceToken(c.text);
        EXPECT_EQ(m.matched() ? m.id : -1, c.id) << c.text;
        EXPECT_EQ(m.length, c.length) << c.text;
    }
}

// A valid pair such as C3 A9 gives 3 * 64 + 41 = 233, or E9. The refused cases lie just past the
// limits: E0 9F BF would give 7FF, which fits in two bytes, and F4 90 80 80 would give 110000, one
// above the last code point.
TEST(ConfigTokenizer, MalformedUtf8IsTheDecodingError) {
    struct Case {
        std::string bytes;
        char32_t codePoint; // 0: malformed
        std::size_t length;
    };
    const Case cases[] = {
        {"a", U'a', 1},
        {"\xc3\xa9", U'\u00e9', 2},
        {"\xe2\x82\xac", U'\u20ac', 3},
        {"\xf0\x9f\x99\x82", U'\U0001F642', 4},
        {"\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4},
        {"\x80", 0, 0},                 // continuation byte first
        {"\xf8\x88\x80\x80\x80", 0, 0}, // five leading ones
        {"\xc0\x80", 0, 0},             // overlong
        {"\xc1\xbf", 0, 0},
        {"\xe0\x9f\xbf", 0, 0},
        {"\xf0\x8f\xbf\xbf", 0, 0},
        {"\xc3\x28", 0, 0},         // not a continuation
        {"\xe2\x82", 0, 0},         // cut off
        {"\xed\xa0\x80", 0, 0},     // surrogate
        {"\xf4\x90\x80\x80", 0, 0}, // above 10FFFF
    };
    for (const Case& c : cases) {
        // A value no case expects, so a decoder that leaves the length unset is noticed.
        std::size_t length = 99;
        if (c.codePoint) {
            EXPECT_EQ(decodeUtf8(c.bytes, length), c.codePoint);
            EXPECT_EQ(length, c.length);
        } else {
            std::string message = zq::test::thrownMessage([&] { decodeUtf8(c.bytes, length); });
            // The digit is part of the message. With it the text has 23 characters, which the next
            // check pins.
            EXPECT_EQ(message, "4invalid UTF-8 sequence");
            EXPECT_EQ(message.size(), 23u);
            // The tokenizers read characters the same way.
            EXPECT_EQ(zq::test::thrownMessage([&] { scanToken("\"" + c.bytes + "\""); }), "4invalid UTF-8 sequence");
        }
    }
}

// The outcome of a parse as one comparable text.
std::string outcome(const std::string& text, bool retryEveryBranch) {
    GLRParser parser;
    // Chooses between retrying every pending alternative and only those that are viable. Both must
    // lead to the same text.
    parser.retryEveryBranch = retryEveryBranch;
    ::testing::internal::CaptureStderr();
    std::string result;
    try {
        std::shared_ptr<SyntaxTree> tree = parser.run(text, "t.cfg");
        ConfigPtr config = tree ? buildConfig(*tree, "t.cfg") : nullptr;
        result = config ? zq::test::dumpConfig(*config) : "none";
    } catch (const zq::core::Exception& e) {
        // For a parser error the message holds file, position, reason and details, so the two
        // modes must agree on the whole report and not merely on failing.
        result = e.message();
    }
    ::testing::internal::GetCapturedStderr();
    return result;
}

TEST(ConfigParser, RetryingOnlyViableAlternativesGivesTheSameOutcomeAsRetryingAll) {
    // Documents with several forks of every kind, their prefixes (mostly
    // errors at every position) and single-token corruptions.
    const std::vector<std::string> documents = {
        "w { a = 1; b = 2 3; foo; c = f(g(1)(2), x.y); [hfill] new B b { t = \"x\"; } } v @s { q = {r = 1;} }",
        "widget T { p = rgb(1, 2, 3); sub; new L l @x { y = z; }; } import \"a\" w { .n; m = a . b c; }",
        "w { a = f(1 (2, 3)) 4; b; c { d = 1; } e = 2; } x { y = g(h(1), k); }",
    };
    std::vector<std::string> inputs;
    for (const std::string& d : documents) {
        // Runs from the empty text up to and including the whole document.
        for (std::size_t n = 0; n <= d.size(); ++n) inputs.push_back(d.substr(0, n));
        for (std::size_t i = 0; i < d.size(); ++i) {
            for (const char* replacement : {";", "=", "x", "}", "("}) {
                std::string changed = d;
                // One byte is swapped for one other, so the positions of everything after it stay
                // the same. A document of n bytes gives n + 1 prefixes and 5n changed texts.
                changed.replace(i, 1, replacement);
                inputs.push_back(changed);
            }
        }
    }
    for (const std::string& text : inputs) ASSERT_EQ(outcome(text, false), outcome(text, true)) << text;
}

// The second line is " x = 1;": x is in column 2 and the unexpected "=" in column 4. The CR LF
// before it counts as one line break.
TEST(ConfigParser, SyntaxErrorReportNamesExpectedSymbolsAndDumpsTheState) {
    ::testing::internal::CaptureStderr();
    std::string line;
    try {
        parseGuiText("w { }\r\n x = 1;", "f.cfg");
        ADD_FAILURE() << "no error";
    } catch (const ParserException& e) {
        EXPECT_EQ(e.fileName(), "f.cfg");
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), 4);
        EXPECT_EQ(e.reason(), "found \"=\", expected \"\\{\", \"@\" or \";\"");
        EXPECT_EQ(e.message(), "f.cfg(2:4): " + e.reason() + "\n" + e.details());
        const std::string& d = e.details();
        // Finding the text at offset 0 with rfind means that the details start with it. The later
        // checks only look for parts, since state numbers may change with the tables.
        EXPECT_EQ(d.rfind("input: = 1;\nlookahead: =\nlexeme: =\nAST node stack:\n", 0), 0u) << d;
        EXPECT_NE(d.find("AST node stack:\nSubWidget LayoutAttribs Identifier\nLR stack:"), std::string::npos) << d;
        EXPECT_NE(d.find("\nLR stack:\n---- State "), std::string::npos) << d;
        // A state carries the position after the token that led to it: x ends in column 2, hence
        // 2:3.
        EXPECT_NE(d.find(" (2:3) ----\nNonEmptySubWidgetName -> Identifier .\n"), std::string::npos) << d;
    }
    // A syntax error writes an empty line to standard error besides throwing, which is why the
    // tests here capture that stream.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\r\n");
}

TEST(ConfigParser, ErrorDetailsShowLineBreaksEscapedAndAtMost70Bytes) {
    std::string tail(100, 'z');
    try {
        ::testing::internal::CaptureStderr();
        parseGuiText("a;\nb = \r\n" + tail, "");
        ADD_FAILURE() << "no error";
    } catch (const ParserException& e) {
        // The cut to 70 bytes comes before the escaping. "= ", CR and LF are 4 bytes, leaving room
        // for 66 of the tail; written out, the two breaks take four characters, so 72 are shown.
        std::string input = "= \\r\\n" + tail.substr(0, 66);
        EXPECT_EQ(e.details().substr(0, 7 + input.size() + 1), "input: " + input + "\n");
    }
    ::testing::internal::GetCapturedStderr();
    try {
        parseGuiText("w; # " + tail, "");
        ADD_FAILURE() << "no error";
    } catch (const ParserException& e) {
        // An invalid token gives the bare rest of the text as details, without stack or state. Its
        // column is where the previous token ended: the "#" is in column 4, but the blank before
        // it in column 3 is reported.
        EXPECT_EQ(e.reason(), "Invalid token");
        EXPECT_EQ(e.details(), ("# " + tail).substr(0, 70));
        EXPECT_EQ(e.column(), 3);
    }
}

TEST(ConfigParser, LateErrorInALongBodyReportsTheFirstAssignment) {
    // 2,000 assignments and no closing brace: the oldest pending alternative
    // (the first assignment read as a sub-widget) gives the report.
    std::string text = "main {\n";
    for (int i = 0; i < 2000; ++i) text += "  p" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    ::testing::internal::CaptureStderr();
    try {
        parseGuiText(text, "big.cfg");
        ADD_FAILURE() << "no error";
    } catch (const ParserException& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), 6);
        EXPECT_EQ(e.reason().rfind("found \"=\"", 0), 0u);
    }
    ::testing::internal::GetCapturedStderr();
    // Closed, the same document parses.
    ConfigPtr config = parseConfig(text + "}", "big.cfg");
    ASSERT_TRUE(config);
    ASSERT_EQ(config->widgets.at(0)->props.size(), 2000u);
    EXPECT_EQ(config->widgets[0]->props[1999].value.asInt(), 1999);
}

// Extreme input must end in an ordinary ParserException with a position, not in a stack overflow
// or an endless run.
TEST(ConfigParser, MalformedInputOfAnySizeEndsInAPositionedError) {
    struct Case {
        std::string text;
        std::int32_t line, column;
        std::string reasonStart;
    };
    // Each "a{" takes two columns, so the 257th brace, the first beyond the limit of 256, is in
    // column 514.
    std::string deepBraces;
    for (int i = 0; i < 100000; ++i) deepBraces += "a{";
    // The brace of w counts as a level too, so the 256th "(" is already one too many: 8 columns of
    // lead plus 256 * 2 gives 520.
    std::string deepCalls = "w { v = ";
    for (int i = 0; i < 100000; ++i) deepCalls += "f(";
    // In the last case two tabs put the quote in column 9, so each tab moves the column by four.
    // The unclosed string after "s =" is reported in column 8, at the blank before it.
    const Case cases[] = {
        {std::string(100000, '{'), 1, 1, "found \"{\""},
        {deepBraces, 1, 514, "nesting deeper than 256 levels"},
        {deepCalls, 1, 520, "nesting deeper than 256 levels"},
        {"w { s = \"never closed;\n }\n", 1, 8, "Invalid token"},
        {"[never closed w;", 1, 1, "Invalid token"},
        {"w;" + std::string(70000, ' ') + "x = 1;", 1, 70005, "found \"=\""},
        {"w;\n\t\t\"\xc3\xa9\" x;", 2, 9, "found \"\"\xc3\xa9\"\""},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        try {
            parseConfig(c.text, "m.cfg");
            ADD_FAILURE() << "no error for " << c.text.substr(0, 40);
        } catch (const ParserException& e) {
            EXPECT_EQ(e.fileName(), "m.cfg");
            EXPECT_EQ(e.line(), c.line) << c.text.substr(0, 40);
            EXPECT_EQ(e.column(), c.column) << c.text.substr(0, 40);
            // Only the start is compared, because a syntax error goes on to list the expected
            // symbols.
            EXPECT_EQ(e.reason().substr(0, c.reasonStart.size()), c.reasonStart) << c.text.substr(0, 40);
        }
        ::testing::internal::GetCapturedStderr();
    }
}

// Length has no bound, only nesting does: neither 100,000 widgets nor a list or dotted name of
// that size may exhaust the stack or hit the limit.
TEST(ConfigParser, LongAndDeepButValidDocumentsParse) {
    std::string flat;
    for (int i = 0; i < 100000; ++i) flat += "w" + std::to_string(i) + ";";
    ConfigPtr config = parseConfig(flat, "flat.cfg");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->widgets.size(), 100000u);

    std::string longList = "w { v =";
    for (int i = 0; i < 100000; ++i) longList += " " + std::to_string(i);
    longList += "; n = a";
    for (int i = 0; i < 100000; ++i) longList += ".b";
    longList += "; }";
    config = parseConfig(longList, "list.cfg");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->widgets[0]->props[0].value.asComplex().length(), 100000u);
    // A dotted name is stored as one string with its dots: "a" plus 100,000 times ".b" makes
    // 200,001 bytes.
    EXPECT_EQ(config->widgets[0]->props[1].value.asString().size(), 1 + 2 * 100000u);

    std::string nested;
    // Exactly 256 levels, the deepest nesting that is accepted. One more is the error tested
    // above.
    for (int i = 0; i < 256; ++i) nested += "a{";
    nested += std::string(256, '}');
    EXPECT_TRUE(parseConfig(nested, "nested.cfg"));

    // Nesting comments are the whitespace parser's own stack, and not bounded.
    std::string comments;
    for (int i = 0; i < 100000; ++i) comments += "/+";
    for (int i = 0; i < 100000; ++i) comments += " +/";
    config = parseConfig(comments + " w;", "comments.cfg");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->widgets.size(), 1u);
}

// Tells two kinds of nothing apart. A text starting with a non-ASCII byte, even an incomplete
// byte-order mark, gives a null tree and no exception, while an empty or comment-only text is a
// valid document whose tree has rule 3.
TEST(ConfigParser, RunReturnsNothingForANonAsciiStartWithoutByteOrderMark) {
    EXPECT_EQ(parseGuiText("\xc3\xa9 w;", "x.cfg"), nullptr);
    EXPECT_EQ(parseGuiText("\xff", "x.cfg"), nullptr);
    EXPECT_EQ(parseGuiText("\xef\xbb", "x.cfg"), nullptr);
    std::shared_ptr<SyntaxTree> tree = parseGuiText("", "x.cfg");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->rule, 3);
    tree = parseGuiText(" /* only */ ", "x.cfg");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->rule, 3);
}

TEST(ConfigParser, NodesRecordThePositionAfterTheirFirstToken) {
    std::shared_ptr<SyntaxTree> tree = parseGuiText("\n  import \"a\"", "x.cfg");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->rule, 0);
    EXPECT_EQ(tree->line, 2);
    // "import" starts in column 3 and has 6 letters, so the position after it is column 9.
    EXPECT_EQ(tree->column, 9);
    // The keyword isn't stored as a child, so the first child is already the file name.
    const SyntaxTree& string = *tree->children.at(0);
    EXPECT_EQ(string.rule, 52);
    EXPECT_EQ(string.text, "\"a\"");
    // The text is the bare token with its quotes, while the span also covers the whitespace before
    // it.
    EXPECT_EQ(string.span, " \"a\"");
    EXPECT_FALSE(string.hasNoSpan());
}

} // namespace
