#pragma once
// The parser of the GUI config language: tokenizers, the table-driven
// LALR(1) parser with forks at the grammar's three ambiguous cells, and the
// syntax tree it builds. Config.hpp turns the tree into config objects.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zq/core/Exception.hpp"

namespace zq::wendel {

// A parse error with its position. The message is
// "<file>(<line>:<column>): <reason>" and, when there are details, a line
// feed and the details.
class ParserException : public zq::core::Exception {
public:
    ParserException(std::string fileName, std::int32_t line, std::int32_t column, std::string reason,
                    std::string details = {});

    const std::string& fileName() const { return fileName_; }
    std::int32_t line() const { return line_; }
    std::int32_t column() const { return column_; }
    const std::string& reason() const { return reason_; }
    const std::string& details() const { return details_; }

    const char* typeName() const noexcept override { return "zq.wendel.WidgetConfig.ParserException"; }

private:
    std::string fileName_;
    std::int32_t line_;
    std::int32_t column_;
    std::string reason_;
    std::string details_;
};

// A node of the syntax tree: the production that made it, the position its
// reduction recorded, and either the nodes of the right side's nonterminals
// or, for a production without nonterminals, the text and span (whitespace
// before it plus the text) of the token read last.
class SyntaxTree {
public:
    SyntaxTree(int rule, std::int32_t line, std::int32_t column) : rule(rule), line(line), column(column) {}
    // Frees deep and long trees without deep recursion.
    ~SyntaxTree();
    SyntaxTree(const SyntaxTree&) = delete;
    SyntaxTree& operator=(const SyntaxTree&) = delete;

    bool hasNoSpan() const { return span.empty(); }
    void addChild(std::shared_ptr<SyntaxTree> child) { children.push_back(std::move(child)); }

    int rule;
    std::int32_t line;
    std::int32_t column;
    std::vector<std::shared_ptr<SyntaxTree>> children;
    std::string text;
    std::string span;
};

// Terminal ids of the main tokenizer (a table's token code is id + 3).
enum class Terminal : int {
    Eos = 0,
    Import,
    Widget,
    OpenBrace,
    CloseBrace,
    At,
    New,
    Dot,
    Semicolon,
    Attributes,
    Assign,
    Graphic,
    OpenParen,
    CloseParen,
    Comma,
    True,
    False,
    Identifier,
    Int,
    Float,
    String
};
// Terminal ids of the whitespace tokenizer.
enum class WhitespaceTerminal : int {
    End = 0,
    Blanks,
    LineComment,
    BlockComment,
    NestOpen,
    NestClose,
    PlainRun,
    Plus,
    Star,
    Slash
};

// Token codes in tables and production records: a terminal is its id plus
// 3 (code 0 is "no token read yet"), a nonterminal 4096 plus its id.
constexpr int terminalCode(int id) { return id + 3; }
constexpr int nonterminalCode(int id) { return 4096 + id; }

struct RuleInfo {
    bool createsNode = true;
    int length = 0;           // right-side symbols
    int nodeCount = 0;        // nonterminals on the right side
    int lhs = 0;              // nonterminal id
    std::vector<int> symbols; // right-side symbol codes
};

// An LR item, for messages.
struct EntryInfo {
    int rule;
    int dot;
};

// One cell where the main grammar forks (value 0, 1 or 2).
struct ForkCell {
    int state;
    int terminal; // id
    int value;
};

// A grammar with its generated LALR(1) tables in row-displacement form.
// Action values of the main grammar: 128 + n shift to n, 256 + n reduce by
// n, 384 error, 0 to 2 the fork cells, 3 accept; of the whitespace grammar:
// 16 + n shift, 32 + n reduce, 48 error, 0 accept.
struct GrammarTables {
    std::vector<std::string> terminalNames;    // by id
    std::vector<std::string> nonterminalNames; // by id
    std::vector<RuleInfo> rules;
    int stateCount = 0;
    std::vector<std::vector<EntryInfo>> entries; // per state: kernel items (not state 0's start item), then empty items
    std::vector<int> actionBase;
    std::vector<int> actionCheck;
    std::vector<std::uint16_t> actionValue;
    std::vector<int> gotoBase;
    std::vector<int> gotoCheck;
    std::vector<int> gotoTarget;
    std::uint16_t shiftBase = 0, reduceBase = 0, errorValue = 0, acceptValue = 0;
    // Main grammar only: the fork cells, and per fork value the first and
    // the alternative action (as action values).
    std::vector<ForkCell> forkCells;
    std::uint16_t forkFirst[3] = {0, 0, 0};
    std::uint16_t forkAlternative[3] = {0, 0, 0};

    int tokenCodeCount() const { return int(terminalNames.size()) + 3; }
    // The action of a state on a token code; errorValue where the table has none.
    std::uint16_t action(int state, int code) const;
    // The state after reducing to a nonterminal (by id) in a state.
    int gotoState(int state, int nonterminal) const;
    // "<lhs> -> a . b c" with bare symbol names.
    std::string itemText(int rule, int dot) const;
    // A symbol code's bare name.
    const std::string& symbolName(int code) const;
};

// The tables, generated once on first use from the grammars as written.
const GrammarTables& mainGrammar();
const GrammarTables& whitespaceGrammar();

// The longest match at the start of a text over all patterns, ties to the
// lower id; independent of any parser state. length 0 means no match.
struct TokenMatch {
    int id = -1;
    std::size_t length = 0;
    bool matched() const { return length > 0; }
};
// Both throw zq::core::Exception "4invalid UTF-8 sequence" at a malformed
// sequence they read.
TokenMatch scanToken(std::string_view text);
TokenMatch scanWhitespaceToken(std::string_view text);

// Decodes the UTF-8 sequence at the start of a non-empty text and sets its
// length in bytes. Overlong forms, bad continuation bytes, a cut-off
// sequence, surrogates and values above 10FFFF throw zq::core::Exception
// "4invalid UTF-8 sequence".
char32_t decodeUtf8(std::string_view text, std::size_t& length);

// The parser of the main grammar; one object serves one text.
class GLRParser {
public:
    // Append the parser state dump to syntax-error messages.
    bool verbose = true;
    // Retry every pending alternative newest first on a syntax error, each
    // from its fork point (exponential in the number of forks); otherwise
    // only the alternatives that can still succeed are retried, which
    // reaches the same result in linear time.
    bool retryEveryBranch = false;
    // Braces and parentheses may nest this deep.
    int maxNesting = 256;

    // Parses a text; null when it starts with a non-ASCII byte that is no
    // byte-order mark. Throws ParserException on errors.
    std::shared_ptr<SyntaxTree> run(std::string_view text, std::string_view fileName);
};

// Parses a text of the config language under a file name (for messages).
// Returns the tree of the Document, or null when the text starts with a
// non-ASCII byte that is no byte-order mark. Throws ParserException for an
// invalid token, a syntax error, malformed UTF-8 and nesting too deep.
std::shared_ptr<SyntaxTree> parseGuiText(std::string_view text, std::string_view fileName);

} // namespace zq::wendel
