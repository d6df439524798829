/*
 * Turns GUI description text into a tree of SyntaxTree nodes, using LR tables generated at run
 * time from grammars listed here as data. One small grammar skips blanks and comments, the other
 * reads the language itself. Text goes from run(), which drops a byte-order mark, to the main
 * parser, which skips whitespace, takes the longest matching token as lookahead, and shifts or
 * reduces by the tables. Where a cell holds two actions, it saves a branch, takes the first and
 * goes back to the other after an error. Token ids, name lists, enums and production numbers index
 * one another and must change together.
 */
#include "zq/wendel/WidgetConfig.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "zq/utils/Meta.hpp"
#include "zq/wendel/Lalr.hpp"
#include "zq/wendel/Misc.hpp"

namespace zq::wendel {

// The base class is initialized before the members, so the message is formatted while the
// arguments still hold their values; the moves come afterwards. Empty details add no line break to
// the message.
ParserException::ParserException(std::string fileName, std::int32_t line, std::int32_t column, std::string reason,
                                 std::string details)
    : zq::core::Exception(zq::utils::format("{}({}:{}): {}{}", fileName, line, column, reason,
                                            details.empty() ? std::string() : "\n" + details)),
      fileName_(std::move(fileName)),
      line_(line),
      column_(column),
      reason_(std::move(reason)),
      details_(std::move(details)) {}

// The list rules of the grammar are right-recursive, so a document with many items becomes a chain
// of nested nodes about as deep as the item count. Freeing that chain through nested shared_ptr
// destructors could exhaust the call stack; the loop keeps the depth constant.
SyntaxTree::~SyntaxTree() {
    // Detach the subtrees no one else holds and free them one by one.
    std::vector<std::shared_ptr<SyntaxTree>> pending;
    auto detach = [&pending](std::vector<std::shared_ptr<SyntaxTree>>& list) {
        // A count of 1 means this list is the last owner. A shared child is merely let go by
        // clear() and lives on with its other owners.
        for (auto& child : list)
            if (child && child.use_count() == 1) pending.push_back(std::move(child));
        list.clear();
    };
    detach(children);
    while (!pending.empty()) {
        std::shared_ptr<SyntaxTree> node = std::move(pending.back());
        pending.pop_back();
        // Emptying the node's own list first means that its destructor, run at the end of this
        // pass, finds nothing left to walk.
        detach(node->children);
    }
}

// ---------------------------------------------------------------------------
// UTF-8 and the tokenizers

namespace {

constexpr const char* invalidUtf8 = "4invalid UTF-8 sequence";

// A malformed sequence at a byte offset of the text being scanned.
struct Utf8Error {
    std::size_t offset;
};

// The length of the valid sequence at text[i], or 0 when it is malformed.
std::size_t utf8Length(std::string_view text, std::size_t i, char32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    // The number of leading one bits is the sequence length: 0xE2 is 1110 0010, so n becomes 3.
    int n = 0;
    while (n < 8 && (b & (0x80 >> n))) ++n;
    // A stray continuation byte gives n = 1. The bytes 0xC0 and 0xC1 could only start values below
    // 0x80, which have a one-byte form.
    if (n < 2 || n > 4 || b == 0xC0 || b == 0xC1) return 0;
    // Has to come before the loop, which reads n - 1 more bytes with no bounds test of its own.
    if (text.size() - i < std::size_t(n)) return 0;
    // Keeps the payload bits of the first byte. For E2 82 AC the mask is 0x0F and cp starts as 2;
    // the loop then makes it 0x82 and finally 0x20AC.
    cp = b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms: after 0xE0 a second byte under 0xA0 gives a value below 0x800, and
    // after 0xF0 one under 0x90 gives a value below 0x10000.
    if ((b == 0xE0 && byte(i + 1) < 0xA0) || (b == 0xF0 && byte(i + 1) < 0x90)) return 0;
    // Surrogate halves and values past the end of Unicode fit the bit pattern but are not
    // characters.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return std::size_t(n);
}

// Reads characters of a text by position, throwing Utf8Error (with the
// offset from `base`) at a malformed sequence.
class Reader {
public:
    // `base` is the offset of `text` within the whole input, so an error found while scanning a
    // substring still reports its place in the full text.
    Reader(std::string_view text, std::size_t base = 0) : text_(text), base_(base) {}

    std::size_t size() const { return text_.size(); }
    // Yields false past the end, so callers can look ahead without a size test. Comparing raw
    // bytes is enough for ASCII, whose values do not occur inside a multi-byte sequence.
    bool at(std::size_t i, char c) const { return i < text_.size() && text_[i] == c; }

    // The character at i and its length; i must be inside the text.
    char32_t get(std::size_t i, std::size_t& length) const {
        char32_t cp;
        length = utf8Length(text_, i, cp);
        if (length == 0) throw Utf8Error{base_ + i};
        return cp;
    }
    // The byte at i when it is ASCII, else -1 after validating the sequence.
    int ascii(std::size_t i) const {
        std::size_t length;
        char32_t cp = get(i, length);
        return cp < 0x80 ? int(cp) : -1;
    }

private:
    std::string_view text_;
    std::size_t base_;
};

// These tests take an int because Reader::ascii gives -1 for a non-ASCII character; -1 fails all
// four and so ends a run.
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isIdentStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(int c) { return isIdentStart(c) || isDigit(c); }
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of a literal at the start, or 0.
std::size_t matchLiteral(const Reader& r, std::string_view literal) {
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (i >= r.size() || r.ascii(i) != literal[i]) return 0;
    }
    return literal.size();
}

// Length of the run of characters from `from` that satisfy `pred`.
template <typename Pred>
std::size_t runOf(const Reader& r, std::size_t from, Pred pred) {
    // The result is an end offset counted from the start of the text, not from `from`. That lets
    // matchInt start at i + 1 and return the value directly as the length of its match.
    std::size_t i = from;
    while (i < r.size() && pred(r.ascii(i))) ++i;
    return i;
}

// -?[0-9][0-9_]*  (returns the end, or 0)
std::size_t matchInt(const Reader& r) {
    // "-12_3;" gives 5, while a lone "-" gives 0 because a digit must follow the sign.
    std::size_t i = r.at(0, '-') ? 1 : 0;
    if (i >= r.size() || !isDigit(r.ascii(i))) return 0;
    return runOf(r, i + 1, [](int c) { return isDigit(c) || c == '_'; });
}

// (-?[0-9][0-9_]*\.[0-9][0-9_]*)|(-?\.[0-9][0-9_]*)
std::size_t matchFloat(const Reader& r) {
    std::size_t i = r.at(0, '-') ? 1 : 0;
    // The digits before the point are optional but those after it are not: ".5" gives 2 and "1.5"
    // gives 3, while "1." gives 0 and is left to the integer and "." tokens.
    if (i < r.size() && isDigit(r.ascii(i))) i = runOf(r, i + 1, [](int c) { return isDigit(c) || c == '_'; });
    if (i >= r.size() || r.ascii(i) != '.') return 0;
    ++i;
    if (i >= r.size() || !isDigit(r.ascii(i))) return 0;
    return runOf(r, i + 1, [](int c) { return isDigit(c) || c == '_'; });
}

// \[[^\]]+\]  (line breaks and non-ASCII allowed inside)
std::size_t matchAttributes(const Reader& r) {
    // "[]" is no match, since at least one character must stand between the brackets. Without a
    // closing bracket the loop reads to the end and the result is 0.
    if (!r.at(0, '[') || r.size() < 2 || r.ascii(1) == ']') return 0;
    for (std::size_t i = 1; i < r.size();) {
        std::size_t length;
        if (r.get(i, length) == ']') return i + 1;
        i += length;
    }
    return 0;
}

// "([^"]|(\\"))*": the last quote reachable through quotes that follow a backslash.
std::size_t matchString(const Reader& r) {
    if (!r.at(0, '"')) return 0;
    // `best` remembers the last quote that could end the string. In "a\"b" the quote at offset 3
    // follows a backslash, so best becomes 4 and the scan goes on; the quote at 5 sets 6 and stops
    // it. Had no further quote come, 4 would stand.
    std::size_t best = 0;
    for (std::size_t i = 1; i < r.size();) {
        std::size_t length;
        char32_t c = r.get(i, length);
        if (c == '"') {
            best = i + 1;
            // Only the one character before the quote is looked at, so a quote after two
            // backslashes also keeps the scan going.
            if (i < 2 || !r.at(i - 1, '\\')) break;
        }
        i += length;
    }
    return best;
}

// The candidate with the longest match wins; ties go to the one offered
// first, so candidates that can tie are offered in id order.
struct Longest {
    TokenMatch best;
    void offer(int id, std::size_t length) {
        // The comparison must stay strict: with >= a later candidate would take a tie.
        if (length > best.length) best = {id, length};
    }
};

TokenMatch scanMain(const Reader& r) {
    if (r.size() == 0) return {};
    // clang-format off
    static constexpr std::pair<int, std::string_view> literals[] = {
        {1, "import"}, {2, "widget"}, {3, "{"}, {4, "}"}, {5, "@"}, {6, "new"}, {7, "."}, {8, ";"},
        {10, "="}, {11, "graphic"}, {12, "("}, {13, ")"}, {14, ","}, {15, "true"}, {16, "false"},
    };
    // clang-format on
    Longest l;
    for (auto [id, text] : literals) l.offer(id, matchLiteral(r, text));
    l.offer(9, matchAttributes(r)); // starts with "[", so it ties with no literal
    // "new" is offered as literal 6 and as identifier 17, both of length 3, and the literal wins
    // by coming first. For "newer" the identifier has length 5 and wins, so keywords need no
    // word-boundary test.
    if (isIdentStart(r.ascii(0))) l.offer(17, runOf(r, 1, isIdentChar));
    l.offer(18, matchInt(r));
    // "1.5" matches as an integer of length 1 and a float of length 3, so the float wins whatever
    // the order.
    l.offer(19, matchFloat(r));
    l.offer(20, matchString(r));
    return l.best;
}

// What earlier scans of the same text found far ahead, so that whitespace
// scanning stays linear: a position from which no "*/" follows (a nesting
// comment full of unclosed "/*"), and the last run of plain characters (a
// plain run read from inside it ends where it ends, and text without blanks
// is one long run that the whitespace grammar rejects before every token).
struct WhitespaceMemo {
    // These point into the scanned text, so a memo belongs to one text buffer and must not be used
    // with another. Null means nothing has been found yet.
    const char* noCloseFrom = nullptr;
    const char* plainFrom = nullptr;
    const char* plainEnd = nullptr;
};

std::size_t matchBlockComment(const Reader& r, const char* start, WhitespaceMemo* memo) {
    if (!r.at(0, '/') || !r.at(1, '*')) return 0;
    if (memo && memo->noCloseFrom && start + 2 >= memo->noCloseFrom) return 0;
    for (std::size_t i = 2; i < r.size();) {
        std::size_t length;
        if (r.get(i, length) == '*' && r.at(i + 1, '/')) return i + 2;
        i += length;
    }
    if (memo) memo->noCloseFrom = start + 2;
    return 0;
}

TokenMatch scanWhitespace(const Reader& r, const char* start, WhitespaceMemo* memo) {
    if (r.size() == 0) return {};
    Longest l;
    l.offer(1, runOf(r, 0, isBlank));
    // The line break is left out of the match and is scanned next as blanks. At the end of the
    // text the comment simply stops there.
    if (r.at(0, '/') && r.at(1, '/')) {
        std::size_t i = 2;
        while (i < r.size()) {
            std::size_t length;
            if (r.get(i, length) == '\n') break;
            i += length;
        }
        l.offer(2, i);
    }
    l.offer(3, matchBlockComment(r, start, memo));
    // The nest markers have length 2 and so beat the single "/" and "+" offered further down.
    l.offer(4, matchLiteral(r, "/+"));
    l.offer(5, matchLiteral(r, "+/"));
    std::size_t plain = 0;
    // Inside the remembered run the rest of its length is known at once: with a run from offset 0
    // to 10, a scan at 4 gets 6. With null pointers the second test fails and the run is read
    // normally.
    if (memo && start >= memo->plainFrom && start < memo->plainEnd) {
        plain = std::size_t(memo->plainEnd - start);
    } else {
        while (plain < r.size()) {
            std::size_t length;
            char32_t c = r.get(plain, length);
            // Stops at characters that can begin another whitespace token, so that a comment
            // marker inside a nest is seen by the next scan.
            if (c == '#' || c == '/' || c == '+' || c == '*' || isBlank(int(c))) break;
            plain += length;
        }
        if (memo && plain > 0) {
            memo->plainFrom = start;
            memo->plainEnd = start + plain;
        }
    }
    l.offer(6, plain);
    l.offer(7, r.at(0, '+') ? 1 : 0);
    l.offer(8, r.at(0, '*') ? 1 : 0);
    l.offer(9, r.at(0, '/') ? 1 : 0);
    return l.best;
}

} // namespace

char32_t decodeUtf8(std::string_view text, std::size_t& length) {
    char32_t cp = 0;
    // Empty text has no first character and is reported like a malformed sequence.
    length = text.empty() ? 0 : utf8Length(text, 0, cp);
    if (length == 0) throw zq::core::Exception(invalidUtf8);
    return cp;
}

TokenMatch scanToken(std::string_view text) {
    try {
        return scanMain(Reader(text));
    } catch (const Utf8Error&) {
        // The offset is dropped here. MainParser calls scanMain directly because it needs the
        // offset to work out line and column.
        throw zq::core::Exception(invalidUtf8);
    }
}

TokenMatch scanWhitespaceToken(std::string_view text) {
    try {
        // No memo is passed, as a single scan has no earlier result to reuse.
        return scanWhitespace(Reader(text), text.data(), nullptr);
    } catch (const Utf8Error&) {
        throw zq::core::Exception(invalidUtf8);
    }
}

// ---------------------------------------------------------------------------
// The grammars and their tables

namespace {

using lalr::Action;

// clang-format off
const std::vector<std::string> mainTerminalNames = {
    "EOS", "import", "widget", "\\{", "\\}", "@", "new", "\\.", ";", "\\[[^\\]]+\\]", "=", "graphic", "\\(", "\\)",
    ",", "true", "false", "[a-zA-Z_][0-9a-zA-Z_]*", "-?[0-9][0-9_]*",
    "(-?[0-9][0-9_]*\\.[0-9][0-9_]*)|(-?\\.[0-9][0-9_]*)", "\"([^\"]|(\\\\\"))*\"",
};
// The order must follow the nonterminals of the enum below: generate() subtracts the terminal
// count from a symbol to get its index here. These names also appear in error messages and state
// dumps.
const std::vector<std::string> mainNonterminalNames = {
    "Document", "WidgetTypeSpecification", "WidgetTypeExtraSpecification", "WidgetTypeSpecBody", "SubWidget",
    "SubWidgetName", "NonEmptySubWidgetName", "WidgetSpecification", "WidgetExtraSpecification", "WidgetBody",
    "LayoutAttribs", "PropertyAssignment", "PropertyValue", "ComplexValueSpec", "FuncArg", "FuncArgList",
    "PropertyBlock", "SimpleValue", "PropertyName", "Identifier", "Number", "FloatingPointNumber", "StringSpec",
    "!LRstart",
};

// Symbols of the main grammar for the generator: terminals by id, nonterminals 21 + id.
enum : int {
    // The order has to match both the ids that scanMain offers and the positions in
    // mainTerminalNames, with id 0 for the end of the text.
    tEOS, tImport, tWidget, tLBrace, tRBrace, tAt, tNew, tDot, tSemi, tAttrs, tAssign, tGraphic, tLParen, tRParen,
    tComma, tTrue, tFalse, tIdent, tInt, tFloat, tString,
    // Must equal the number of terminal names, 21, because generate() takes smaller symbols for
    // terminals. Adding a terminal moves this value.
    Document = 21, WidgetTypeSpecification, WidgetTypeExtraSpecification, WidgetTypeSpecBody, SubWidget,
    SubWidgetName, NonEmptySubWidgetName, WidgetSpecification, WidgetExtraSpecification, WidgetBody, LayoutAttribs,
    PropertyAssignment, PropertyValue, ComplexValueSpec, FuncArg, FuncArgList, PropertyBlock, SimpleValue,
    PropertyName, Identifier, Number, FloatingPointNumber, StringSpec, LRstart,
};

// The position of a production is its rule number, which is stored in each SyntaxTree node and
// used by the fork detection in generate() (26, 28, 32 and 48). Inserting one in the middle
// renumbers those after it. The start production must stay last.
const std::vector<std::pair<int, std::vector<int>>> mainProductions = {
    /*  0 */ {Document, {tImport, StringSpec, Document}},
    /*  1 */ {Document, {SubWidget, Document}},
    /*  2 */ {Document, {WidgetTypeSpecification, Document}},
    /*  3 */ {Document, {}},
    /*  4 */ {WidgetTypeSpecification, {tWidget, Identifier, tLBrace, WidgetTypeSpecBody, tRBrace, WidgetTypeExtraSpecification}},
    /*  5 */ {WidgetTypeExtraSpecification, {tAt, PropertyName, tLBrace, WidgetTypeSpecBody, tRBrace, WidgetTypeExtraSpecification}},
    /*  6 */ {WidgetTypeExtraSpecification, {}},
    /*  7 */ {WidgetTypeSpecBody, {SubWidget, WidgetTypeSpecBody}},
    /*  8 */ {WidgetTypeSpecBody, {PropertyAssignment, WidgetTypeSpecBody}},
    /*  9 */ {WidgetTypeSpecBody, {}},
    /* 10 */ {SubWidget, {LayoutAttribs, tNew, Identifier, SubWidgetName, WidgetSpecification}},
    /* 11 */ {SubWidget, {LayoutAttribs, NonEmptySubWidgetName, WidgetSpecification}},
    /* 12 */ {SubWidgetName, {Identifier}},
    /* 13 */ {SubWidgetName, {tDot, Identifier}},
    /* 14 */ {SubWidgetName, {}},
    /* 15 */ {NonEmptySubWidgetName, {Identifier}},
    /* 16 */ {NonEmptySubWidgetName, {tDot, Identifier}},
    /* 17 */ {WidgetSpecification, {tLBrace, WidgetBody, tRBrace, WidgetExtraSpecification}},
    /* 18 */ {WidgetSpecification, {tAt, PropertyName, tLBrace, WidgetBody, tRBrace, WidgetExtraSpecification}},
    /* 19 */ {WidgetSpecification, {tSemi}},
    /* 20 */ {WidgetExtraSpecification, {tAt, PropertyName, tLBrace, WidgetBody, tRBrace, WidgetExtraSpecification}},
    /* 21 */ {WidgetExtraSpecification, {}},
    /* 22 */ {WidgetBody, {SubWidget, WidgetBody}},
    /* 23 */ {WidgetBody, {PropertyAssignment, WidgetBody}},
    /* 24 */ {WidgetBody, {}},
    /* 25 */ {LayoutAttribs, {tAttrs}},
    /* 26 */ {LayoutAttribs, {}},
    /* 27 */ {PropertyAssignment, {PropertyName, tAssign, PropertyValue}},
    /* 28 */ {PropertyValue, {SimpleValue, tSemi}},
    /* 29 */ {PropertyValue, {tLBrace, PropertyBlock, tRBrace}},
    /* 30 */ {PropertyValue, {tGraphic, Identifier, tLBrace, PropertyBlock, tRBrace}},
    /* 31 */ {PropertyValue, {ComplexValueSpec}},
    /* 32 */ {ComplexValueSpec, {SimpleValue, tSemi}},
    /* 33 */ {ComplexValueSpec, {SimpleValue, ComplexValueSpec}},
    /* 34 */ {FuncArg, {SimpleValue}},
    /* 35 */ {FuncArg, {SimpleValue, tLParen, FuncArgList, tRParen}},
    /* 36 */ {FuncArgList, {FuncArg}},
    /* 37 */ {FuncArgList, {FuncArg, tComma, FuncArgList}},
    /* 38 */ {PropertyBlock, {PropertyAssignment, PropertyBlock}},
    /* 39 */ {PropertyBlock, {}},
    /* 40 */ {SimpleValue, {tTrue}},
    /* 41 */ {SimpleValue, {tFalse}},
    /* 42 */ {SimpleValue, {PropertyName}},
    /* 43 */ {SimpleValue, {Number}},
    /* 44 */ {SimpleValue, {FloatingPointNumber}},
    /* 45 */ {SimpleValue, {Identifier, tLParen, FuncArgList, tRParen}},
    /* 46 */ {SimpleValue, {StringSpec}},
    /* 47 */ {PropertyName, {Identifier, tDot, PropertyName}},
    /* 48 */ {PropertyName, {Identifier}},
    /* 49 */ {Identifier, {tIdent}},
    /* 50 */ {Number, {tInt}},
    /* 51 */ {FloatingPointNumber, {tFloat}},
    /* 52 */ {StringSpec, {tString}},
    /* 53 */ {LRstart, {Document}},
};

const std::vector<std::string> whitespaceTerminalNames = {
    "end", "blanks", "line comment", "block comment", "nest open", "nest close", "plain run", "plus", "star", "slash",
};
const std::vector<std::string> whitespaceNonterminalNames = {
    "Whitespace", "WhitespaceFlat", "WhitespaceNesteds", "WhitespaceNested", "!LRstart",
};
enum : int {
    // The same numbers as the ids offered by scanWhitespace, in the order of
    // whitespaceTerminalNames.
    wEnd, wBlanks, wLineComment, wBlockComment, wNestOpen, wNestClose, wPlainRun, wPlus, wStar, wSlash,
    // Must equal the count of whitespace terminals, as in the main grammar.
    Whitespace = 10, WhitespaceFlat, WhitespaceNesteds, WhitespaceNested, WsStart,
};
// WhitespaceNested leads back to WhitespaceFlat, which is what lets comments nest.
// WhitespaceNesteds has no empty form, so something must stand between the opening and closing
// marks. The start production is last here too.
const std::vector<std::pair<int, std::vector<int>>> whitespaceProductions = {
    /*  0 */ {Whitespace, {Whitespace, WhitespaceFlat}},
    /*  1 */ {Whitespace, {WhitespaceFlat}},
    /*  2 */ {WhitespaceFlat, {wBlanks}},
    /*  3 */ {WhitespaceFlat, {wLineComment}},
    /*  4 */ {WhitespaceFlat, {wBlockComment}},
    /*  5 */ {WhitespaceFlat, {wNestOpen, WhitespaceNesteds, wNestClose}},
    /*  6 */ {WhitespaceNesteds, {WhitespaceNesteds, WhitespaceNested}},
    /*  7 */ {WhitespaceNesteds, {WhitespaceNested}},
    /*  8 */ {WhitespaceNested, {WhitespaceFlat}},
    /*  9 */ {WhitespaceNested, {wPlainRun}},
    /* 10 */ {WhitespaceNested, {wPlus}},
    /* 11 */ {WhitespaceNested, {wStar}},
    /* 12 */ {WhitespaceNested, {wSlash}},
    /* 13 */ {WsStart, {Whitespace}},
};
// clang-format on

struct Encoding {
    // Splits the 16-bit action values into ranges: shifts from `shift` up to `reduce`, reduces
    // from there up to `error`. With 128, 256, 384 a shift to state 5 is 133 and a reduce by rule
    // 26 is 282. The rule count must not exceed error - reduce: the main grammar uses 54 of 128,
    // the whitespace grammar 14 of 16. `accept` must lie outside both ranges and, in the main
    // grammar, outside the fork numbers 0 to 2.
    std::uint16_t shift, reduce, error, accept;
};

// Packs rows of (column, value) into one check and one value array: each
// row gets the lowest base at which its columns hit only free slots.
void packRows(const std::vector<std::vector<std::pair<int, int>>>& rows, int absentValue, std::vector<int>& base,
              std::vector<int>& check, std::vector<int>& value) {
    // Suppose row 0 has columns 0 and 2, and row 1 has columns 1 and 2. Row 0 takes base 0 and
    // slots 0 and 2. Row 1 collides in slot 2 at base 0 and again at base 1, so it gets base 2 and
    // slots 3 and 4.
    base.assign(rows.size(), 0);
    check.clear();
    value.clear();
    for (std::size_t s = 0; s < rows.size(); ++s) {
        // The search has an end, because slots past the array count as free. A row without cells
        // fits at base 0.
        for (int b = 0;; ++b) {
            bool fits = std::all_of(rows[s].begin(), rows[s].end(), [&](const std::pair<int, int>& cell) {
                std::size_t at = std::size_t(b + cell.first);
                return at >= check.size() || check[at] < 0;
            });
            if (!fits) continue;
            base[s] = b;
            for (auto [column, v] : rows[s]) {
                std::size_t at = std::size_t(b + column);
                if (at >= check.size()) {
                    check.resize(at + 1, -1);
                    value.resize(at + 1, absentValue);
                }
                // Recording the owning row lets a lookup tell its own cells from those of rows
                // interleaved with it.
                check[at] = int(s);
                value[at] = v;
            }
            break;
        }
    }
}

// Throws logic_error since the cause is the grammar data in this file and not the text being
// parsed.
[[noreturn]] void grammarFault(const std::string& what) { throw std::logic_error("config grammar: " + what); }

GrammarTables generate(const std::vector<std::string>& terminalNames, const std::vector<std::string>& nonterminalNames,
                       const std::vector<std::pair<int, std::vector<int>>>& productions, Encoding enc, bool forks) {
    // Symbols below t are terminals; the rest are nonterminals with t added.
    const int t = int(terminalNames.size());
    lalr::Grammar g;
    g.terminalCount = t;
    g.nonterminalCount = int(nonterminalNames.size());
    // The last production is taken as the start production.
    g.startProduction = int(productions.size()) - 1;
    for (auto& [lhs, rhs] : productions) g.productions.push_back({lhs - t, rhs});
    lalr::Automaton a = lalr::build(g);

    GrammarTables out;
    out.terminalNames = terminalNames;
    out.nonterminalNames = nonterminalNames;
    out.shiftBase = enc.shift;
    out.reduceBase = enc.reduce;
    out.errorValue = enc.error;
    out.acceptValue = enc.accept;
    for (auto& [lhs, rhs] : productions) {
        RuleInfo r;
        r.lhs = lhs - t;
        r.length = int(rhs.size());
        for (int s : rhs) {
            r.symbols.push_back(s < t ? terminalCode(s) : nonterminalCode(s - t));
            // Counts only nonterminals, because terminals put nothing on the parser's node stack.
            // Rule 0 has length 3 and nodeCount 2.
            if (s >= t) ++r.nodeCount;
        }
        out.rules.push_back(std::move(r));
    }
    out.stateCount = int(a.states.size());

    auto encode = [&](const Action& act) -> int {
        switch (act.kind) {
        case Action::Kind::Shift:
            // A larger target would run into the reduce range and be read as a reduce: in the main
            // grammar, shifting to state 128 would encode as 256.
            if (act.target >= enc.reduce - enc.shift) grammarFault("a shift target past the action encoding");
            return enc.shift + act.target;
        case Action::Kind::Reduce: return enc.reduce + act.target;
        case Action::Kind::Accept: return enc.accept;
        }
        return enc.error;
    };
    // The fork cells of the main grammar: an identifier that starts a body
    // item (shift it, or reduce empty layout attributes), a plain or a
    // one-element list value (reduce 28 or 32), and a call or a name
    // followed by an argument list (shift "(", or reduce 48).
    auto forkOf = [&](const std::vector<Action>& cell, int terminal, int& first, int& alternative) -> int {
        auto has = [&](Action::Kind k, int target) {
            return std::find(cell.begin(), cell.end(), Action{k, target}) != cell.end();
        };
        auto shiftIn = [&]() {
            for (const Action& act : cell)
                if (act.kind == Action::Kind::Shift) return act;
            // Stands for "no shift in this cell"; callers test for the negative target.
            return Action{Action::Kind::Accept, -1};
        };
        // A fork has exactly one alternative, so a cell with three or more actions is never
        // accepted as one.
        if (cell.size() != 2) return -1;
        // For "name = 1;" the shift is right; for "name { }" the empty attributes must be reduced
        // first so that a subwidget can start. The next token tells which.
        if (terminal == tIdent && has(Action::Kind::Reduce, 26) && shiftIn().target >= 0) {
            first = encode(shiftIn());
            alternative = enc.reduce + 26;
            return 0;
        }
        // "x = 5;" can be a simple value by rule 28 or a list of one by rule 32. Rule 28 is tried
        // first.
        if (has(Action::Kind::Reduce, 28) && has(Action::Kind::Reduce, 32)) {
            first = enc.reduce + 28;
            alternative = enc.reduce + 32;
            return 1;
        }
        // Shifting leads to the call form of rule 45. Reducing the identifier to a property name
        // leads to rule 35, where the argument list follows a simple value.
        if (terminal == tLParen && has(Action::Kind::Reduce, 48) && shiftIn().target >= 0) {
            first = encode(shiftIn());
            alternative = enc.reduce + 48;
            return 2;
        }
        return -1;
    };

    std::vector<std::vector<std::pair<int, int>>> actionRows(a.states.size()), gotoRows(a.states.size());
    bool forkSeen[3] = {false, false, false};
    for (int s = 0; s < out.stateCount; ++s) {
        const lalr::State& st = a.states[s];
        for (int term = 0; term < t; ++term) {
            const auto& cell = st.actions[term];
            if (cell.empty()) continue;
            // Cells with one action are encoded directly; the others must be one of the known
            // forks, or the build fails.
            int v = cell.size() == 1 ? encode(cell[0]) : -1;
            if (cell.size() > 1) {
                int first = 0, alternative = 0;
                int fork = forks ? forkOf(cell, term, first, alternative) : -1;
                if (fork < 0)
                    grammarFault(zq::utils::format("unresolved conflict in state {} on {}", s, terminalNames[term]));
                // The table cell stores just the fork number, and its two actions are held once
                // for the whole grammar. All states with the same fork must therefore agree on
                // both.
                if (forkSeen[fork] && (out.forkFirst[fork] != first || out.forkAlternative[fork] != alternative))
                    grammarFault(zq::utils::format("fork {} has differing actions", fork));
                forkSeen[fork] = true;
                out.forkFirst[fork] = std::uint16_t(first);
                out.forkAlternative[fork] = std::uint16_t(alternative);
                out.forkCells.push_back({s, term, fork});
                v = fork;
            }
            actionRows[s].push_back({terminalCode(term), v});
        }
        for (int nt = 0; nt < g.nonterminalCount; ++nt)
            if (st.gotos[nt] >= 0) gotoRows[s].push_back({nt, st.gotos[nt]});
        std::vector<EntryInfo> entries;
        // The kernel item of state 0 at the start of the start production is left out. The kept
        // items serve error reports and state dumps and play no part in parsing.
        for (const lalr::Item& item : st.kernel)
            if (!(s == 0 && item.production == g.startProduction && item.dot == 0))
                entries.push_back({item.production, item.dot});
        for (const lalr::Item& item : st.emptyItems) entries.push_back({item.production, item.dot});
        out.entries.push_back(std::move(entries));
    }
    std::vector<int> values;
    packRows(actionRows, enc.error, out.actionBase, out.actionCheck, values);
    out.actionValue.assign(values.begin(), values.end());
    packRows(gotoRows, -1, out.gotoBase, out.gotoCheck, out.gotoTarget);
    return out;
}

} // namespace

std::uint16_t GrammarTables::action(int state, int code) const {
    // Slots of other rows may lie between this state's own, so the value counts only when the
    // check entry names this state. Everything else is an error action.
    std::size_t at = std::size_t(actionBase[state] + code);
    if (at < actionCheck.size() && actionCheck[at] == state) return actionValue[at];
    return errorValue;
}

int GrammarTables::gotoState(int state, int nonterminal) const {
    // Has no check, unlike action(): the caller must ask only for a goto that exists, as is the
    // case for the state uncovered by a reduce.
    return gotoTarget[std::size_t(gotoBase[state] + nonterminal)];
}

const std::string& GrammarTables::symbolName(int code) const {
    // Codes from 4096 up are nonterminals. Terminal codes are the id plus 3, which keeps 0 free to
    // mean that no token is held.
    return code >= 4096 ? nonterminalNames[code - 4096] : terminalNames[code - 3];
}

std::string GrammarTables::itemText(int rule, int dot) const {
    const RuleInfo& r = rules[rule];
    std::string text = zq::utils::format("{} ->", nonterminalNames[r.lhs]);
    for (int i = 0; i < r.length; ++i) {
        if (i == dot) text += " .";
        text += " " + symbolName(r.symbols[i]);
    }
    // The dot after the last symbol is not reached by the loop. An empty rule comes out as "Name
    // -> .".
    if (dot == r.length) text += " .";
    return text;
}

const GrammarTables& mainGrammar() {
    // Built on the first call and kept for the rest of the program; simultaneous first calls wait
    // for one build. The name and production vectors must already be initialized, so don't call
    // this from the initializer of a global in another source file.
    static const GrammarTables tables =
        generate(mainTerminalNames, mainNonterminalNames, mainProductions, {128, 256, 384, 3}, true);
    return tables;
}

const GrammarTables& whitespaceGrammar() {
    static const GrammarTables tables =
        generate(whitespaceTerminalNames, whitespaceNonterminalNames, whitespaceProductions, {16, 32, 48, 0}, false);
    return tables;
}

// ---------------------------------------------------------------------------
// The parser

namespace {

constexpr int tabWidth = 4;

// Line and column counting over text: CR, LF, CRLF and LFCR are one break
// each; a tab moves to the next tab stop.
struct Position {
    std::int32_t line = 1;
    std::int32_t column = 1;

    void advance(std::string_view text) {
        // Lives only for one call, so a CRLF must not be split between two calls or it would count
        // as two breaks. readToken passes the whole whitespace stretch at once.
        char previousBreak = 0;
        for (std::size_t i = 0; i < text.size();) {
            char c = text[i];
            std::size_t length = 1;
            if (static_cast<unsigned char>(c) >= 0x80) {
                char32_t cp;
                length = std::max<std::size_t>(1, utf8Length(text, i, cp));
            }
            if (c == '\n' || c == '\r') {
                // A different break character right after the first belongs to the same break,
                // while an equal one starts a new line: "\r\n" is one break, "\n\n" is two.
                // Clearing previousBreak makes "\r\n\r\n" count as two.
                if (previousBreak && previousBreak != c) {
                    previousBreak = 0; // the second half of CRLF or LFCR
                } else {
                    ++line;
                    column = 1;
                    previousBreak = c;
                }
            } else {
                previousBreak = 0;
                // With a tab width of 4, a tab at column 1, 3 or 4 leads to column 5, and one at
                // column 5 leads to 9.
                if (c == '\t')
                    column += tabWidth - (column - 1) % tabWidth;
                else
                    ++column;
            }
            i += length;
        }
    }
};

// Skips whitespace and comments by the whitespace grammar from `pos`; stops
// at the first token that cannot continue it.
class WhitespaceSkipper {
public:
    explicit WhitespaceSkipper(std::string_view text) : text_(text), g_(whitespaceGrammar()) {}

    // Returns true when the whitespace reached the end of the text.
    bool skip(std::size_t& pos) {
        // A plain LR loop that keeps states but builds no tree. Each call starts again in state 0,
        // while the memo carries over, since the text is the same.
        stack_.assign(1, 0);
        int code = 0;
        std::size_t tokenStart = pos;
        for (;;) {
            if (code == 0) {
                tokenStart = pos;
                if (pos >= text_.size()) {
                    code = terminalCode(0);
                } else {
                    TokenMatch m = scanWhitespace(Reader(text_.substr(pos), pos), text_.data() + pos, &memo_);
                    // Nothing has been consumed for this token yet, so pos already stands at its
                    // start.
                    if (!m.matched()) return false;
                    code = terminalCode(m.id);
                    pos += m.length;
                }
            }
            int v = g_.action(stack_.back(), code);
            if (v == g_.acceptValue) {
                pos = text_.size();
                return true;
            }
            if (v >= g_.errorValue) {
                // The rejected token was consumed when it was scanned, so pos goes back to its
                // start. This is the usual exit, taken when the next real token follows or when
                // there is no whitespace at all.
                pos = tokenStart;
                return false;
            }
            if (v >= g_.reduceBase) {
                const RuleInfo& r = g_.rules[v - g_.reduceBase];
                // Drops one state for each symbol of the rule; the goto then depends on the state
                // uncovered. The lookahead stays, as code is not reset.
                stack_.resize(stack_.size() - std::size_t(r.length));
                stack_.push_back(g_.gotoState(stack_.back(), r.lhs));
            } else {
                stack_.push_back(v - g_.shiftBase);
                code = 0;
            }
        }
    }

private:
    std::string_view text_;
    const GrammarTables& g_;
    std::vector<int> stack_;
    WhitespaceMemo memo_;
};

class MainParser {
public:
    MainParser(const GLRParser& options, std::string_view text, std::string_view fileName)
        : options_(options),
          g_(mainGrammar()),
          text_(text),
          fileName_(fileName),
          whitespace_(text) {}

    std::shared_ptr<SyntaxTree> parse() {
        // State 0 is the bottom cell, the one whose parent is -1.
        pushLR(0, Position{});
        for (;;) {
            if (t_.code == 0) readToken();
            int v = g_.action(lr_[lrTop_].state, t_.code);
            // The values 0 to 2 are fork numbers. fork() saves the alternative before this loop
            // goes on with the first action.
            if (v <= 2) {
                fork(v);
                v = g_.forkFirst[v];
            }
            if (v == g_.acceptValue) {
                branches_.clear();
                return nodes_[nodeTop_].node;
            }
            if (v >= g_.errorValue) {
                // As long as a branch is pending, an error only means that this choice was wrong.
                // The error is reported once no alternative is left.
                if (!noPending_) {
                    restoreBranch();
                    continue;
                }
                reportError();
            }
            apply(v);
        }
    }

private:
    // Where the parser stands in the text and what lookahead it holds.
    struct Lookahead {
        std::size_t pos = 0;        // the remaining text starts here
        std::size_t tokenStart = 0; // where the lookahead's lexeme starts
        std::string_view lexeme, span, previousLexeme, previousSpan;
        Position after;      // after the lookahead
        Position start;      // where its lexeme starts
        Position beforeSpan; // after the previous token
        // Codes start at 3, so 0 is free for this. apply() sets it after a shift to make parse()
        // read the next token.
        int code = 0;        // 0: none read
        // Numbers the tokens read so far, so that forks can be compared by their distance from the
        // lookahead.
        std::size_t index = 0;
        int depth = 0; // open braces and parentheses
    };
    struct LRCell {
        int state;
        Position position;
        int parent;
    };
    struct NodeCell {
        std::shared_ptr<SyntaxTree> node;
        int parent;
    };
    // All that is needed to resume at a fork. The copy of the lookahead holds the text position,
    // token index and nesting depth, so text after the fork is scanned again on return.
    struct Branch {
        int lrTop, nodeTop;
        Lookahead t;
        bool noPending;
        int fork;
        std::uint16_t alternative;
    };

    void pushLR(int state, Position p) {
        lr_.push_back({state, p, lrTop_});
        // The top is an index and not a pointer, since lr_ may move its cells when it grows.
        lrTop_ = int(lr_.size()) - 1;
    }

    [[noreturn]] void fail(Position p, std::string reason, std::string details = {}) {
        throw ParserException(std::string(fileName_), p.line, p.column, std::move(reason), std::move(details));
    }

    void readToken() {
        // The previous token is kept because a reduce happens after the next lookahead has been
        // read, and by then the lexeme it needs is the previous one.
        t_.previousLexeme = t_.lexeme;
        t_.previousSpan = t_.span;
        t_.beforeSpan = t_.after;
        std::size_t spanStart = t_.pos;
        try {
            // The result is not needed: the position test below finds the end of the text, also
            // when no whitespace preceded it.
            whitespace_.skip(t_.pos);
            ++t_.index;
            t_.tokenStart = t_.pos;
            if (t_.pos >= text_.size()) {
                t_.code = terminalCode(0);
                t_.lexeme = text_.substr(text_.size());
                t_.span = t_.lexeme;
                // The end token is placed right after the last real token and not after trailing
                // whitespace, so an error there points at the last token.
                t_.start = t_.after;
                return;
            }
            TokenMatch m = scanMain(Reader(text_.substr(t_.pos), t_.pos));
            if (!m.matched()) fail(t_.after, "Invalid token", std::string(text_.substr(t_.pos, 70)));
            t_.code = terminalCode(m.id);
            t_.lexeme = text_.substr(t_.pos, m.length);
        } catch (const Utf8Error& e) {
            // t_.after still belongs to the previous token here. The error offset counts from the
            // start of the text, so advancing over the bytes from spanStart up to it gives the
            // exact place.
            Position p = t_.after;
            p.advance(text_.substr(spanStart, e.offset - spanStart));
            fail(p, invalidUtf8);
        }
        // The span includes the whitespace before the lexeme. t_.pos must still stand at the
        // lexeme's start here; it moves past it at the end.
        t_.span = text_.substr(spanStart, t_.pos + t_.lexeme.size() - spanStart);
        t_.start = t_.after;
        t_.start.advance(text_.substr(spanStart, t_.pos - spanStart));
        t_.after = t_.start;
        t_.after.advance(t_.lexeme);
        t_.pos += t_.lexeme.size();
    }

    void apply(int v) {
        if (v >= g_.reduceBase) {
            reduce(v - g_.reduceBase);
            return;
        }
        // A shift: braces and parentheses open and close nesting levels.
        int id = t_.code - 3;
        if (id == tLBrace || id == tLParen) {
            // Braces and parentheses share one limit. Going back to a branch restores the depth
            // along with the rest of t_.
            if (++t_.depth > options_.maxNesting)
                fail(t_.start, zq::utils::format("nesting deeper than {} levels", options_.maxNesting));
        } else if (id == tRBrace || id == tRParen) {
            --t_.depth;
        }
        // The cell stores the position after the token. A node takes the position of its first
        // symbol's cell, so it reports the place just behind its first token.
        pushLR(v - g_.shiftBase, t_.after);
        t_.code = 0;
    }

    void reduce(int rule) {
        const RuleInfo& r = g_.rules[rule];
        int cell = lrTop_;
        // Walks back to the cell of the rule's first symbol, r.length - 1 steps. An empty rule
        // stays on the top cell and so takes the position of the symbol before it.
        for (int k = 1; k < r.length; ++k) cell = lr_[cell].parent;
        Position p = lr_[cell].position;
        for (int k = 0; k < r.length; ++k) lrTop_ = lr_[lrTop_].parent;
        auto node = std::make_shared<SyntaxTree>(rule, p.line, p.column);
        if (r.nodeCount > 0) {
            node->children.resize(std::size_t(r.nodeCount));
            // The last child lies on top of the node stack, so the list is filled from the back.
            // The pointers are copied and not moved because a saved branch may still need these
            // cells.
            for (int k = r.nodeCount - 1; k >= 0; --k) {
                node->children[std::size_t(k)] = nodes_[nodeTop_].node;
                nodeTop_ = nodes_[nodeTop_].parent;
            }
        } else {
            // For a rule made of tokens, such as Identifier, the previous lexeme is the token just
            // shifted. An empty rule also takes the text of the token before it.
            node->text = t_.previousLexeme;
            node->span = t_.previousSpan;
        }
        nodes_.push_back({std::move(node), nodeTop_});
        nodeTop_ = int(nodes_.size()) - 1;
        pushLR(g_.gotoState(lr_[lrTop_].state, r.lhs), p);
    }

    void fork(int value) {
        if (!options_.retryEveryBranch && !branches_.empty()) {
            // Only the oldest branch (whose retry gives the error report) and
            // an identifier fork of the token just before the lookahead (the
            // only alternative that can still succeed, when the lookahead
            // turns out wrong) are worth keeping: the other alternatives fail
            // exactly where their first choice fails.
            while (branches_.size() > 1 && branches_.back().t.index + 1 < t_.index) branches_.pop_back();
            if (value != 0) {
                noPending_ = false;
                return;
            }
        }
        // noPending_ is saved as it was before this fork, so returning to the oldest branch
        // restores true and the next error is final.
        branches_.push_back({lrTop_, nodeTop_, t_, noPending_, value, g_.forkAlternative[value]});
        noPending_ = false;
    }

    void restoreBranch() {
        // With retryEveryBranch the newest branch is resumed first and all are tried in turn,
        // which can cost far more time on faulty text.
        std::size_t chosen = branches_.size() - 1;
        if (!options_.retryEveryBranch) {
            const Branch& newest = branches_.back();
            // In "name {" the identifier fork is at token k and the error at k + 1, so that fork
            // is resumed. Otherwise the oldest branch is taken and the newer ones are discarded.
            bool canSucceed = newest.fork == 0 && newest.t.index + 1 == t_.index && branches_.size() > 1;
            if (!canSucceed) chosen = 0;
        }
        // Copied out first, because resize() destroys the entry.
        Branch b = branches_[chosen];
        branches_.resize(chosen);
        lrTop_ = b.lrTop;
        nodeTop_ = b.nodeTop;
        t_ = b.t;
        noPending_ = b.noPending;
        apply(b.alternative);
    }

    std::string quoted(int code) const { return "\"" + g_.symbolName(code) + "\""; }

    [[noreturn]] void reportError() {
        branches_.clear();
        // Moves back to the start of the lookahead so that the state dump shows the input from the
        // offending token on.
        t_.pos = t_.tokenStart;
        int state = lr_[lrTop_].state;
        std::vector<std::string> expected;
        auto add = [&expected](std::string s) {
            if (std::find(expected.begin(), expected.end(), s) == expected.end()) expected.push_back(std::move(s));
        };
        for (const EntryInfo& e : g_.entries[state]) {
            const RuleInfo& r = g_.rules[e.rule];
            // An unfinished item expects its next symbol. A finished one could be reduced, so the
            // tokens that allow a reduce in this state are listed instead.
            if (e.dot < r.length) {
                int code = r.symbols[std::size_t(e.dot)];
                add(code >= 4096 ? g_.symbolName(code) : quoted(code));
            } else {
                for (int code : reduceLookaheads(state)) add(quoted(code));
            }
        }
        std::string list;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Three entries read as "a, b or c".
            if (i > 0) list += i + 1 == expected.size() ? " or " : ", ";
            list += expected[i];
        }
        std::string reason = zq::utils::format("found \"{}\", expected {}", t_.lexeme, list);
        std::string details;
        if (options_.verbose) details = stateDump();
        traceLine("");
        fail(t_.start, std::move(reason), std::move(details));
    }

    // The token codes on which a state's row holds a reduce (a fork cell
    // always holds one).
    std::vector<int> reduceLookaheads(int state) const {
        std::vector<int> codes;
        for (int code = 3; code < g_.tokenCodeCount(); ++code) {
            int v = g_.action(state, code);
            // Shifts and accept fall between the two tested ranges and are left out.
            if (v <= 2 || (v >= g_.reduceBase && v < g_.errorValue)) codes.push_back(code);
        }
        return codes;
    }

    std::string stateDump() const {
        std::string input;
        // Shows up to 70 bytes, with line breaks written as escapes to keep the input on one line.
        for (char c : text_.substr(t_.pos, 70)) {
            if (c == '\r')
                input += "\\r";
            else if (c == '\n')
                input += "\\n";
            else
                input += c;
        }
        // Parent links lead from the top down, so the cells are collected first and printed in
        // reverse, the oldest at the top.
        std::vector<int> nodeCells, lrCells;
        for (int n = nodeTop_; n >= 0; n = nodes_[n].parent) nodeCells.push_back(n);
        // Stops before the bottom cell, whose parent is -1, so the initial state is not printed.
        for (int c = lrTop_; lr_[c].parent >= 0; c = lr_[c].parent) lrCells.push_back(c);
        std::string nodeNames;
        for (auto it = nodeCells.rbegin(); it != nodeCells.rend(); ++it) {
            if (!nodeNames.empty()) nodeNames += ' ';
            nodeNames += g_.nonterminalNames[g_.rules[nodes_[*it].node->rule].lhs];
        }
        std::string lrDump;
        for (auto it = lrCells.rbegin(); it != lrCells.rend(); ++it) {
            const LRCell& c = lr_[*it];
            zq::utils::formatTo(lrDump, "---- State {}{} ({}:{}) ----\n", c.state, "", c.position.line,
                                c.position.column);
            for (const EntryInfo& e : g_.entries[c.state]) lrDump += g_.itemText(e.rule, e.dot) + "\n";
        }
        return zq::utils::format("input: {}\nlookahead: {}\nlexeme: {}\nAST node stack:\n{}\nLR stack:\n{}", input,
                                 g_.symbolName(t_.code), t_.lexeme, nodeNames, lrDump);
    }

    const GLRParser& options_;
    const GrammarTables& g_;
    std::string_view text_;
    std::string_view fileName_;
    WhitespaceSkipper whitespace_;
    Lookahead t_;
    // Both stacks are persistent: cells are never overwritten, so a branch
    // is the pair of top cells and a fork costs no copy.
    std::vector<LRCell> lr_;
    int lrTop_ = -1;
    std::vector<NodeCell> nodes_;
    int nodeTop_ = -1;
    std::vector<Branch> branches_;
    // True exactly while branches_ is empty, which is what lets restoreBranch() use back() without
    // a test.
    bool noPending_ = true;
};

// The length of a byte-order mark at the start; -1 when the text starts
// with another non-ASCII byte.
int byteOrderMark(std::string_view text) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() > 1) {
        if (b(0) == 0xFE && b(1) == 0xFF) return 2;
        // FF FE also begins the four-byte mark FF FE 00 00, so the longer form is tested before
        // settling for 2.
        if (b(0) == 0xFF && b(1) == 0xFE) return text.size() > 3 && b(2) == 0 && b(3) == 0 ? 4 : 2;
        if (text.size() > 2 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;
        if (text.size() > 3 && b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) return 4;
    }
    return !text.empty() && b(0) > 127 ? -1 : 0;
}

} // namespace

std::shared_ptr<SyntaxTree> GLRParser::run(std::string_view text, std::string_view fileName) {
    int mark = byteOrderMark(text);
    // Null means the text was not parsed at all, as it begins with a non-ASCII byte that belongs
    // to no known mark. Errors in the text itself arrive as ParserException.
    if (mark < 0) return nullptr;
    // The mark is cut off before parsing, so line and column count from 1:1 right behind it.
    return MainParser(*this, text.substr(std::size_t(mark)), fileName).parse();
}

std::shared_ptr<SyntaxTree> parseGuiText(std::string_view text, std::string_view fileName) {
    // Uses the default options, and passes on both the null result and the exceptions of run().
    GLRParser parser;
    return parser.run(text, fileName);
}

} // namespace zq::wendel
