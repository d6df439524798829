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

// Parses a text of the config language under a file name (for messages).
// Returns the tree of the Document, or null when the text starts with a
// non-ASCII byte that is no byte-order mark. Throws ParserException for an
// invalid token, a syntax error, malformed UTF-8 and nesting too deep.
std::shared_ptr<SyntaxTree> parseGuiText(std::string_view text, std::string_view fileName);

} // namespace zq::wendel
