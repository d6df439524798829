#pragma once
// Reader of the small configuration language used by "debug.cfg": a file is
// a chunk, an ordered list of fields; a field has an optional name and a
// list of values; a value is a text, a number, a truth value, a nested
// chunk or (optionally) an unresolved directive.
//
//   name = 'text' 1.5 true    // line comment
//   other = { nested = 1 }    /+ block comment, /+ nestable +/ +/
//   list = (flatten 1 {2 3})  (array x = 1)  (include 'other.cfg')
//
// Syntax errors throw CfgLoaderException with the file name and line.

#include "zq/core/Exception.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zq::utils {

// The kind of a value.
enum class FieldType : std::uint8_t { Str = 0, Nbr = 1, Binary = 2, Array = 3, Bool = 4, Directive = 5, NoType = 6 };

class CfgChunk;
struct CfgDirective;
class CfgValue;
using CfgValueList = std::vector<CfgValue>;

// One value; owns its payload (text, bytes, nested chunk, directive).
// Copies are deep.
class CfgValue {
public:
    CfgValue() = default; // FieldType::NoType
    CfgValue(const CfgValue& other);
    CfgValue(CfgValue&& other) noexcept;
    CfgValue& operator=(const CfgValue& other);
    CfgValue& operator=(CfgValue&& other) noexcept;
    ~CfgValue();

    static CfgValue str(std::string text);
    static CfgValue nbr(double number);
    static CfgValue binary(std::vector<std::uint8_t> bytes);
    static CfgValue array(CfgChunk chunk);
    static CfgValue boolean(bool value);
    static CfgValue directive(std::string name, CfgChunk parameters);

    FieldType type() const { return static_cast<FieldType>(payload_.index()); }

    // The payload; each throws the base exception when the value is of another kind.
    const std::string& asStr() const;
    double asNbr() const;
    const std::vector<std::uint8_t>& asBinary() const;
    const CfgChunk& asArray() const;
    CfgChunk& asArray();
    bool asBool() const;
    const CfgDirective& asDirective() const;

    // Releases the payload; the value becomes FieldType::NoType.
    void free();

    std::string toText() const;

private:
    // Alternatives in FieldType order, so the index is the tag.
    using Payload = std::variant<std::string, double, std::vector<std::uint8_t>, std::unique_ptr<CfgChunk>, bool,
                                 std::unique_ptr<CfgDirective>, std::monostate>;
    Payload payload_{std::in_place_index<6>};
};

// Fields in order, with an index from each non-empty name to the positions
// of the fields of that name.
class CfgChunk {
public:
    CfgChunk();
    CfgChunk(const CfgChunk& other);
    CfgChunk(CfgChunk&& other) noexcept;
    CfgChunk& operator=(const CfgChunk& other);
    CfgChunk& operator=(CfgChunk&& other) noexcept;
    ~CfgChunk();

    // Appends a field; a non-empty name is indexed. An empty name is an anonymous field.
    void addField(std::string name, CfgValueList values);

    std::uint32_t fieldCount() const { return static_cast<std::uint32_t>(names_.size()); }
    const std::string& name(std::uint32_t position) const { return names_.at(position); }
    const CfgValueList& values(std::uint32_t position) const { return values_.at(position); }
    CfgValueList& values(std::uint32_t position) { return values_.at(position); }

    // Number of fields with that name (0 for none or for the empty name).
    std::uint32_t count(std::string_view name) const;
    // Positions of the fields with that name, in insertion order (empty when none).
    std::span<const std::int32_t> positions(std::string_view name) const;

    // Trims every storage of this chunk and of its nested chunks to its size.
    void compact();

    // Diagnostic text: each field as "name:" and its values separated by one
    // blank, every line indented by two blanks.
    std::string toText() const;

private:
    // Enters a non-empty name at its position; an empty one is anonymous.
    void indexName(const std::string& name, std::int32_t position);

    std::vector<CfgValueList> values_;
    std::vector<std::string> names_;
    struct Index;
    std::unique_ptr<Index> index_;
};

// The payload of a FieldType::Directive value.
struct CfgDirective {
    std::string name;
    CfgChunk parameters;
};

class CfgLoaderException : public core::Exception {
public:
    CfgLoaderException(std::string message, std::string fileName, std::int32_t line);
    const char* typeName() const noexcept override { return "zq.utils.OldCfg.CfgLoaderException"; }

    const std::string& fileName() const noexcept { return fileName_; }
    std::int32_t line() const noexcept { return line_; }

private:
    std::string fileName_;
    std::int32_t line_;
};

class CfgLoader {
public:
    // Receives a directive's parameter chunk and the value list being built.
    using ValueHandler = std::function<void(CfgChunk& parameters, CfgValueList& values)>;

    CfgLoader() = default;
    CfgLoader(const CfgLoader&) = delete;
    CfgLoader& operator=(const CfgLoader&) = delete;
    virtual ~CfgLoader();

    // Keep directives that are neither built in nor handled as
    // FieldType::Directive values instead of failing.
    bool keepOtherDirectives = false;

    // Parses a file (which must exist) into the root chunk and trims its storage.
    virtual CfgLoader& loadFile(const std::string& path);
    // Parses a text; errors name the file "(from memory)".
    virtual CfgLoader& loadString(std::string_view text);
    virtual void addValueHandler(const std::string& name, ValueHandler handler);

    // The parsed chunk, owned by the loader until reset.
    virtual const CfgChunk& root() const { return rootChunk_; }
    // Hands the parsed chunk to the caller; the loader keeps an empty one.
    virtual CfgChunk clearRoot();
    // Drops the parsed chunk and the read-ahead, ready for another load.
    virtual void reset();

    const std::string& fileName() const { return fileName_; }
    std::int32_t line() const { return line_; }

protected:
    static constexpr char endMark = static_cast<char>(0xFF);

    virtual void parseItems(CfgChunk& chunk, char terminator, bool endAllowed);
    virtual bool matchWord(std::string_view word);
    virtual void parseValue(CfgValueList& values, char terminator);
    virtual void parseDirective(std::string name, CfgChunk& parameters, CfgValueList& values);
    virtual void skipSpace();
    virtual bool atEnd() const { return atEof_; }
    virtual std::string parseName();
    virtual bool isNameChar(char c, bool first) const;
    virtual bool isNumberChar(char c, bool first) const;
    virtual void advance(std::int32_t n);
    virtual void freeBuffer();
    virtual char peek(std::uint32_t i);
    virtual std::string slice(std::uint32_t from, std::uint32_t to) const;
    [[noreturn]] virtual void error(std::string message) const;

private:
    void parseRoot(std::function<int()> source, std::string fileName);
    // parseItems for a nested '{' or '(' list, refused beyond the nesting limit.
    void parseNested(CfgChunk& chunk, char terminator);
    void parseNumber(CfgValueList& values);
    void parseText(CfgValueList& values);
    void include(CfgChunk& parameters, CfgValueList& values);

    std::function<int()> readChar_; // next character, or -1 past the end
    std::map<std::string, ValueHandler, std::less<>> valueHandlers_;
    std::string fileName_;
    std::int32_t line_ = 1;
    CfgChunk rootChunk_;
    std::string readBuffer_; // holds the read window from windowStart_ on
    std::uint32_t windowStart_ = 0;
    bool atEof_ = false;
    int includeDepth_ = 0;
    int nestingDepth_ = 0; // open '{' and '(' lists, those of including files too
};

// Loads a file once per path (backslashes count as slashes) and keeps its
// chunk for the rest of the run.
const CfgChunk& loadCached(std::string_view path);

} // namespace zq::utils
