/*
 * Turns configuration text into a tree of chunks and values, and prints that tree back as
 * diagnostic text. A load installs a character source and runs parseItems over it; parseItems
 * collects fields and hands their right-hand sides to parseValue, which comes back to parseItems
 * for each bracketed list. The parsing methods share one read window, seen through peek and
 * consumed by advance, together with the line counter and the end flag. Brackets of both kinds end
 * in parseDirective, which builds arrays, flattens, includes other files through a nested loader,
 * or calls a registered handler.
 */
#include "zq/utils/OldCfg.hpp"

#include "zq/utils/Meta.hpp"

#include "cordel/sortedaa.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace zq::utils {

// ---------------------------------------------------------------- CfgValue

namespace {

template <typename T>
T deepCopy(const T& v) {
    return v;
}

// Overload resolution prefers this version for the two pointer payloads, the chunk and the
// directive. Copying the pointee runs the chunk's copy constructor, which copies its values in
// turn, so the whole subtree is duplicated. A null pointer stays null.
template <typename T>
std::unique_ptr<T> deepCopy(const std::unique_ptr<T>& p) {
    return p ? std::make_unique<T>(*p) : nullptr;
}

} // namespace

CfgValue::CfgValue(const CfgValue& other) { *this = other; }

// A moved-from variant keeps its alternative, so without free() the source would still report
// Array or Directive while holding a null pointer, which asArray() or asDirective() would then
// dereference.
CfgValue::CfgValue(CfgValue&& other) noexcept : payload_(std::move(other.payload_)) { other.free(); }

CfgValue& CfgValue::operator=(const CfgValue& other) {
    if (this == &other) return *this;
    // Copied aside first: other may live inside this value.
    Payload copy =
        std::visit([](const auto& p) { return Payload(std::in_place_type<std::decay_t<decltype(p)>>, deepCopy(p)); },
                   other.payload_);
    // Destroys the old payload, and with it possibly other itself, so other must not be touched
    // from here on.
    payload_ = std::move(copy);
    return *this;
}

CfgValue& CfgValue::operator=(CfgValue&& other) noexcept {
    if (this != &other) {
        Payload taken = std::move(other.payload_); // other may live inside this value
        // Has to come before the assignment below, which may destroy other when it is nested in
        // the old payload.
        other.free();
        payload_ = std::move(taken);
    }
    return *this;
}

CfgValue::~CfgValue() = default;

// The factories pick the alternative by index rather than by type; the numbers must stay in step
// with both Payload and FieldType, because type() is a plain cast of the index.
CfgValue CfgValue::str(std::string text) {
    CfgValue v;
    v.payload_.emplace<0>(std::move(text));
    return v;
}

CfgValue CfgValue::nbr(double number) {
    CfgValue v;
    v.payload_.emplace<1>(number);
    return v;
}

CfgValue CfgValue::binary(std::vector<std::uint8_t> bytes) {
    CfgValue v;
    v.payload_.emplace<2>(std::move(bytes));
    return v;
}

CfgValue CfgValue::array(CfgChunk chunk) {
    CfgValue v;
    v.payload_.emplace<3>(std::make_unique<CfgChunk>(std::move(chunk)));
    return v;
}

CfgValue CfgValue::boolean(bool value) {
    CfgValue v;
    v.payload_.emplace<4>(value);
    return v;
}

CfgValue CfgValue::directive(std::string name, CfgChunk parameters) {
    CfgValue v;
    v.payload_.emplace<5>(std::make_unique<CfgDirective>(CfgDirective{std::move(name), std::move(parameters)}));
    return v;
}

namespace {

const char* typeText(FieldType t) {
    // Indexed by the enum's numeric value, so a new FieldType needs its entry at the same
    // position.
    static const char* const names[] = {"Str", "Nbr", "Binary", "Array", "Bool", "Directive", "NoType"};
    return names[static_cast<int>(t)];
}

[[noreturn]] void wrongType(FieldType have, FieldType want) {
    throw core::Exception(format("Config value is of type {}, not {}", typeText(have), typeText(want)));
}

} // namespace

// The accessors test the kind before std::get, so a mismatch is reported with both type names
// instead of as std::bad_variant_access. Returned references point into this value's payload and
// end with free(), reassignment or destruction.
const std::string& CfgValue::asStr() const {
    if (type() != FieldType::Str) wrongType(type(), FieldType::Str);
    return std::get<0>(payload_);
}

double CfgValue::asNbr() const {
    if (type() != FieldType::Nbr) wrongType(type(), FieldType::Nbr);
    return std::get<1>(payload_);
}

const std::vector<std::uint8_t>& CfgValue::asBinary() const {
    if (type() != FieldType::Binary) wrongType(type(), FieldType::Binary);
    return std::get<2>(payload_);
}

const CfgChunk& CfgValue::asArray() const {
    if (type() != FieldType::Array) wrongType(type(), FieldType::Array);
    return *std::get<3>(payload_);
}

CfgChunk& CfgValue::asArray() {
    if (type() != FieldType::Array) wrongType(type(), FieldType::Array);
    return *std::get<3>(payload_);
}

bool CfgValue::asBool() const {
    if (type() != FieldType::Bool) wrongType(type(), FieldType::Bool);
    return std::get<4>(payload_);
}

const CfgDirective& CfgValue::asDirective() const {
    if (type() != FieldType::Directive) wrongType(type(), FieldType::Directive);
    return *std::get<5>(payload_);
}

void CfgValue::free() { payload_.emplace<6>(); }

std::string CfgValue::toText() const {
    switch (type()) {
    case FieldType::Str: return "str:'" + asStr() + "'";
    case FieldType::Nbr: return "nbr:" + formatFloat(asNbr());
    case FieldType::Binary: return format("binary:'{}", asBinary().size());
    // The chunk's text already ends each line with a line break, so the closing brace lands on a
    // line of its own: a chunk with the field a = 'b' gives "array:{", then "  a:str:'b'", then
    // "}".
    case FieldType::Array: return "array:{\n" + asArray().toText() + "}";
    case FieldType::Bool: return asBool() ? "bool:true" : "bool:false";
    case FieldType::Directive:
        return "directive:(" + asDirective().name + "\n" + asDirective().parameters.toText() + ")";
    case FieldType::NoType: break;
    }
    return "notype";
}

// ---------------------------------------------------------------- CfgChunk

struct CfgChunk::Index {
    // Looking a name up does not change the map, but the tree's lookup is not const.
    mutable cordel::SortedAA<std::string, std::vector<std::int32_t>> positions;

    // Fields are only ever appended, so each list of positions is ascending. The entry is used
    // without a null check, which relies on insert mode creating a missing one.
    void add(const std::string& name, std::int32_t position) {
        positions.lookup(name, cordel::LookupMode::insert)->value.push_back(position);
    }
};

// These are defaulted here rather than in the header because destroying the unique_ptr to Index
// needs the complete type, which exists only in this file.
CfgChunk::CfgChunk() = default;
CfgChunk::CfgChunk(CfgChunk&&) noexcept = default;
CfgChunk& CfgChunk::operator=(CfgChunk&&) noexcept = default;
CfgChunk::~CfgChunk() = default;

// The index sits behind a unique_ptr and cannot be copied, so it is rebuilt from the copied names.
// Positions come out the same because the field order is the same.
CfgChunk::CfgChunk(const CfgChunk& other) : values_(other.values_), names_(other.names_) {
    for (std::uint32_t i = 0; i < fieldCount(); ++i) indexName(names_[i], static_cast<std::int32_t>(i));
}

CfgChunk& CfgChunk::operator=(const CfgChunk& other) {
    // The copy is complete before the old content is released, so other may be a chunk nested
    // inside this one, and a failing copy leaves this chunk as it was.
    if (this != &other) *this = CfgChunk(other);
    return *this;
}

void CfgChunk::addField(std::string name, CfgValueList values) {
    // Must run before the pushes: the current size is the new field's position, and the name is
    // moved away on the next line. names_ and values_ stay parallel, one entry each per field.
    indexName(name, static_cast<std::int32_t>(names_.size()));
    names_.push_back(std::move(name));
    values_.push_back(std::move(values));
}

void CfgChunk::indexName(const std::string& name, std::int32_t position) {
    if (name.empty()) return;
    // Created with the first named field, so a null index_ means that every field so far is
    // anonymous.
    if (!index_) index_ = std::make_unique<Index>();
    index_->add(name, position);
}

std::uint32_t CfgChunk::count(std::string_view name) const {
    return static_cast<std::uint32_t>(positions(name).size());
}

// With fields a, b, a the result for "a" is {0, 2}. The span points into the index's own vector,
// so adding another field of that name or calling compact() can invalidate it.
std::span<const std::int32_t> CfgChunk::positions(std::string_view name) const {
    if (!index_) return {};
    auto* entry = index_->positions.lookup(std::string(name), cordel::LookupMode::none);
    if (!entry) return {};
    return entry->value;
}

// Shrinking may reallocate, so references to names, value lists or values taken earlier must not
// be used afterwards. Nested chunks themselves stay at their heap address.
void CfgChunk::compact() {
    names_.shrink_to_fit();
    values_.shrink_to_fit();
    for (auto& list : values_) {
        list.shrink_to_fit();
        for (auto& value : list)
            if (value.type() == FieldType::Array) value.asArray().compact();
    }
    if (index_)
        index_->positions.forEachValue([](std::vector<std::int32_t>& list) {
            list.shrink_to_fit();
            return 0;
        });
}

std::string CfgChunk::toText() const {
    std::string out;
    for (std::uint32_t i = 0; i < fieldCount(); ++i) {
        // The field is built as one string first, because the text of a nested chunk contains line
        // breaks and each of its lines needs the extra indent of this level.
        std::string field = names_[i].empty() ? std::string() : names_[i] + ":";
        for (std::size_t v = 0; v < values_[i].size(); ++v) {
            if (v > 0) field += ' ';
            field += values_[i][v].toText();
        }
        std::size_t start = 0;
        // The comparison includes the end position so that an empty field still yields one
        // indented line. After the last piece start is size + 1, which ends the loop.
        while (start <= field.size()) {
            std::size_t end = field.find('\n', start);
            if (end == std::string::npos) end = field.size();
            out += "  ";
            out.append(field, start, end - start);
            out += '\n';
            start = end + 1;
        }
    }
    return out;
}

// ---------------------------------------------------------------- CfgLoaderException

CfgLoaderException::CfgLoaderException(std::string message, std::string fileName, std::int32_t line)
    : core::Exception(std::move(message)),
      fileName_(std::move(fileName)),
      line_(line) {}

// ---------------------------------------------------------------- CfgLoader

namespace {

// Includes nested deeper than this are taken for a cycle.
constexpr int maxIncludeDepth = 32;
// Braces and directives nest at most this deep, counted across includes:
// parsing, copying and freeing a chunk recurse once per level.
constexpr int maxNestingDepth = 256;

// Owns the open file for the length of one load. Copying is disabled because two owners would
// close the same handle twice; when the constructor throws, the destructor does not run, so fclose
// never receives null.
class InputFile {
public:
    explicit InputFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")), path_(path) {
        if (!file_) throw core::Exception(format("Cannot open file '{}' for reading", path));
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { std::fclose(file_); }

    int readByte() {
        int c = std::fgetc(file_);
        // fgetc returns EOF both for the end and for a failed read; ferror tells them apart, so a
        // read error is not mistaken for a shorter file.
        if (c == EOF && std::ferror(file_)) throw core::Exception(format("Could not read file '{}'", path_));
        return c;
    }

private:
    std::FILE* file_;
    std::string path_;
};

} // namespace

// Virtual calls in a destructor resolve to this class's own versions, so overrides of reset() or
// freeBuffer() in a derived class are not reached from here.
CfgLoader::~CfgLoader() {
    reset();
    freeBuffer();
}

void CfgLoader::parseRoot(std::function<int()> source, std::string fileName) {
    // Carriage returns are dropped; the end of the source reads as -1.
    readChar_ = [source = std::move(source)] {
        int c;
        do c = source();
        while (c == '\r');
        return c;
    };
    // The end flag and the root chunk are left alone here. After a load has reached the end,
    // reset() must come before the next one, or parseItems sees the end at once and adds nothing.
    fileName_ = std::move(fileName);
    line_ = 1;
    // Fields go straight into the root chunk, so after a syntax error it still holds the fields
    // completed before it.
    parseItems(rootChunk_, endMark, true);
}

CfgLoader& CfgLoader::loadFile(const std::string& path) {
    InputFile file(path);
    // Captured by reference because std::function needs a copyable callable and InputFile is not
    // one. The source is therefore usable only while this call runs.
    parseRoot([&file] { return file.readByte(); }, path);
    rootChunk_.compact();
    return *this;
}

CfgLoader& CfgLoader::loadString(std::string_view text) {
    std::size_t next = 0;
    // The cast to unsigned char keeps bytes from 0x80 up positive; as plain negative chars they
    // would be taken for the end. The position lives in the lambda's own copy of next.
    parseRoot([text, next]() mutable { return next < text.size() ? static_cast<unsigned char>(text[next++]) : -1; },
              "(from memory)");
    return *this;
}

void CfgLoader::addValueHandler(const std::string& name, ValueHandler handler) {
    // A second handler for the same name replaces the first. The names array, flatten and include
    // are tested before the handlers, so a handler registered under one of them is not called.
    valueHandlers_[name] = std::move(handler);
}

CfgChunk CfgLoader::clearRoot() { return std::exchange(rootChunk_, CfgChunk()); }

void CfgLoader::reset() {
    rootChunk_ = CfgChunk();
    readBuffer_.clear();
    windowStart_ = 0;
    atEof_ = false;
}

void CfgLoader::freeBuffer() {
    readBuffer_ = std::string();
    windowStart_ = 0;
}

void CfgLoader::error(std::string message) const { throw CfgLoaderException(std::move(message), fileName_, line_); }

// ---- reading characters

char CfgLoader::peek(std::uint32_t i) {
    // Reads only as far as needed: with one character in the window, peek(2) fetches two more. The
    // characters stay buffered until advance() drops them.
    while (readBuffer_.size() - windowStart_ < std::size_t{i} + 1) {
        // The end marker can be looked at, but nothing after it. This is also what stops an
        // unclosed text, whose loop has no end check of its own.
        if (atEof_) error("unexpected end of file");
        int c = readChar_ ? readChar_() : -1;
        if (c < 0) {
            // Set when the marker enters the window, which can be while earlier characters of the
            // window are still unconsumed.
            atEof_ = true;
            c = 0xFF;
        }
        readBuffer_.push_back(static_cast<char>(c));
    }
    return readBuffer_[windowStart_ + i];
}

void CfgLoader::advance(std::int32_t n) {
    std::uint32_t window = static_cast<std::uint32_t>(readBuffer_.size() - windowStart_);
    // A positive n consumes that many characters; otherwise the last -n are kept. With 5
    // characters in the window, n = -2 consumes 3, and n = 0 consumes all 5.
    std::uint32_t consumed = n > 0 ? static_cast<std::uint32_t>(n) : window - std::min<std::uint32_t>(window, -n);
    // Only buffered characters can be consumed, so callers must have peeked at everything they
    // skip.
    windowStart_ += std::min(consumed, window);
    if (windowStart_ == readBuffer_.size()) {
        readBuffer_.clear();
        windowStart_ = 0;
    } else if (windowStart_ >= 4096) { // a window that never empties must not grow the buffer forever
        readBuffer_.erase(0, windowStart_);
        windowStart_ = 0;
    }
}

std::string CfgLoader::slice(std::uint32_t from, std::uint32_t to) const {
    // Offsets count from the window start, and the range must have been peeked already. Take the
    // slice before advance(), which may clear or shift the buffer.
    return readBuffer_.substr(windowStart_ + from, to - from);
}

bool CfgLoader::isNameChar(char c, bool first) const {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
    return !first && ((c >= '0' && c <= '9') || c == '-');
}

bool CfgLoader::isNumberChar(char c, bool first) const {
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') return true;
    return !first && (c == '+' || c == '_' || c == 'e');
}

// ---- syntax

void CfgLoader::skipSpace() {
    // Line breaks outside block comments are left in place, because they end a value list and
    // parseItems counts them.
    if (atEnd()) return;
    for (;;) {
        char c = peek(0);
        if (c == ' ' || c == '\t') {
            advance(1);
        } else if (c == '/' && peek(1) == '/') {
            advance(2);
            while (peek(0) != '\n' && !atEnd()) advance(1);
            return;
        } else if (c == '/' && peek(1) == '+') {
            advance(2);
            // Tracks nested comments: "/+ a /+ b +/ c +/" takes depth through 1, 2, 1, 0, and only
            // the last closer ends the comment.
            for (int depth = 1; depth > 0;) {
                if (atEnd()) error("unterminated comment");
                char d = peek(0);
                if (d == '/' && peek(1) == '+') {
                    ++depth;
                    advance(2);
                } else if (d == '+' && peek(1) == '/') {
                    --depth;
                    advance(2);
                } else {
                    // No other method sees these line breaks, so they are counted here. They also
                    // do not end a value list, which can thus continue after a block comment
                    // spanning lines.
                    if (d == '\n') ++line_;
                    advance(1);
                }
            }
        } else {
            return;
        }
        if (atEnd()) return;
    }
}

bool CfgLoader::matchWord(std::string_view word) {
    // Consumes nothing; the caller advances over the word. Stopping at the first mismatch avoids
    // reading further ahead than necessary.
    for (std::uint32_t i = 0; i < word.size(); ++i) {
        char c = peek(i);
        if (atEnd() || c != word[i]) return false;
    }
    // The word must end here, so "trueish" and "true-1" are not taken for true.
    return !isNameChar(peek(static_cast<std::uint32_t>(word.size())), false);
}

std::string CfgLoader::parseName() {
    std::uint32_t n = 0;
    for (;;) {
        char c = peek(n);
        if (atEnd() || !isNameChar(c, n == 0)) break;
        ++n;
    }
    if (n == 0) error("expected name");
    std::string name = slice(0, n);
    advance(static_cast<std::int32_t>(n));
    return name;
}

void CfgLoader::parseItems(CfgChunk& chunk, char terminator, bool endAllowed) {
    for (;;) {
        skipSpace();
        if (atEnd()) {
            if (endAllowed) return;
            error(std::string("unexpected end of file, expected '") + terminator + "'");
        }
        char c = peek(0);
        // Commas and line breaks are equal separators, and repeated ones add no empty fields.
        if (c == '\n' || c == ',') {
            if (c == '\n') ++line_;
            advance(1);
            continue;
        }
        // The closing character is consumed here; parseValue stops in front of it and leaves it
        // for this test.
        if (c == terminator) {
            advance(1);
            return;
        }
        CfgValueList values;
        // The truth words are spelled like names, so they are ruled out first; otherwise a bare
        // true in a list would become a field named "true".
        if (isNameChar(c, true) && !matchWord("true") && !matchWord("false")) {
            std::string name = parseName();
            skipSpace();
            // Without '=' the name becomes a field with an empty value list, so "a b" gives two
            // fields while "a = 1 2" gives one field with two values.
            if (!atEnd() && peek(0) == '=') {
                advance(1);
                skipSpace();
                parseValue(values, terminator);
            }
            chunk.addField(std::move(name), std::move(values));
        } else {
            parseValue(values, terminator);
            chunk.addField(std::string(), std::move(values));
        }
    }
}

void CfgLoader::parseValue(CfgValueList& values, char terminator) {
    if (atEnd()) return;
    // Collects blank-separated values until a line break, a comma or the list's own closer, none
    // of which it consumes.
    do {
        skipSpace();
        char c = peek(0);
        if (atEnd()) return;
        if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            parseNumber(values);
        } else if (c == '(') {
            advance(1);
            std::string name = parseName();
            CfgChunk parameters;
            parseNested(parameters, ')');
            parseDirective(std::move(name), parameters, values);
        } else if (c == '{') {
            advance(1);
            CfgChunk items;
            parseNested(items, '}');
            // Braces are shorthand for the array directive: "{1 2}" and "(array 1 2)" take the
            // same path, including any override of parseDirective.
            parseDirective("array", items, values);
        } else if (c == '\'') {
            parseText(values);
        } else if (matchWord("true")) {
            values.push_back(CfgValue::boolean(true));
            advance(4);
        } else if (matchWord("false")) {
            values.push_back(CfgValue::boolean(false));
            advance(5);
        } else if (c == '\n' || c == ',') {
            return;
        } else if (c == ')' || c == '}') {
            // Only the bracket that closes the current list may end it, so "{ 1 )" fails. At the
            // top level the terminator is the end mark, and any closing bracket is an error.
            if (c == terminator) return;
            error(std::string("invalid nesting: unexpected '") + c + "'");
        } else {
            error(std::string("invalid value char: ") + c);
        }
    } while (!atEnd());
}

void CfgLoader::parseNested(CfgChunk& chunk, char terminator) {
    // With the limit at 256, the 257th open list is refused before the recursion goes deeper.
    if (nestingDepth_ >= maxNestingDepth) error("nested too deeply");
    ++nestingDepth_;
    // Restores the count by destructor, so it is also right when a syntax error is thrown through
    // this call.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{nestingDepth_};
    parseItems(chunk, terminator, false);
}

void CfgLoader::parseNumber(CfgValueList& values) {
    // parseValue has already accepted the first character, so the scan starts at the second.
    std::uint32_t n = 1;
    for (;;) {
        char c = peek(n);
        if (atEnd() || !isNumberChar(c, false)) break;
        ++n;
    }
    std::string token = slice(0, n);
    // The longest valid decimal prefix counts; "1_000" reads as 1.
    double number = 0;
    // A token with no valid number, such as a lone "-", leaves number at 0. On an out-of-range
    // result from_chars does not write the value either, hence the second conversion.
    if (std::from_chars(token.data(), token.data() + token.size(), number).ec == std::errc::result_out_of_range)
        number = std::strtod(token.c_str(), nullptr); // beyond double: infinity, or 0 for a tiny one
    values.push_back(CfgValue::nbr(number));
    // Skips the whole token, not just the converted prefix; otherwise the rest of "1_000" would be
    // parsed as a further value.
    advance(static_cast<std::int32_t>(n));
}

void CfgLoader::parseText(CfgValueList& values) {
    advance(1); // opening quote
    std::string text;
    bool escaped = false;
    for (;;) {
        char c = peek(0);
        advance(1);
        // A backslash is held back until the next character is known. A doubled one yields a
        // single backslash and clears the flag, so a quote right after it closes the text.
        if (c == '\\') {
            if (escaped) text += '\\';
            escaped = !escaped;
            continue;
        }
        if (c == '\'' && !escaped) break;
        // Only the quote and the backslash can be escaped. Before anything else the backslash is
        // kept, so \n in the source stays two characters.
        if (escaped && c != '\'') text += '\\';
        escaped = false;
        if (c == '\n') ++line_;
        text += c;
    }
    values.push_back(CfgValue::str(std::move(text)));
}

void CfgLoader::parseDirective(std::string name, CfgChunk& parameters, CfgValueList& values) {
    if (name == "array") {
        values.push_back(CfgValue::array(std::exchange(parameters, CfgChunk())));
    } else if (name == "flatten") {
        // Walks nested arrays depth first and moves the other values out in order, dropping field
        // names: "(flatten 1 {2 3})" appends 1, 2 and 3 to the surrounding list.
        std::function<void(CfgChunk&)> flatten = [&](CfgChunk& chunk) {
            for (std::uint32_t f = 0; f < chunk.fieldCount(); ++f)
                for (CfgValue& value : chunk.values(f)) {
                    if (value.type() == FieldType::Array)
                        flatten(value.asArray());
                    else
                        values.push_back(std::move(value));
                    // For an array this releases the nested chunk once its contents have been
                    // moved out.
                    value.free();
                }
        };
        flatten(parameters);
    } else if (name == "include") {
        include(parameters, values);
    } else if (auto handler = valueHandlers_.find(name); handler != valueHandlers_.end()) {
        // The handler appends whatever the directive stands for to the list being built, which may
        // be no value or several.
        handler->second(parameters, values);
    } else if (keepOtherDirectives) {
        values.push_back(CfgValue::directive(std::move(name), std::exchange(parameters, CfgChunk())));
    } else {
        error("directive not found: " + name);
    }
}

void CfgLoader::include(CfgChunk& parameters, CfgValueList& values) {
    if (parameters.fieldCount() != 1 || parameters.values(0).size() != 1 ||
        parameters.values(0)[0].type() != FieldType::Str)
        error("include expects exactly one string parameter");
    const std::string& path = parameters.values(0)[0].asStr();
    // A file that includes itself ends here: each nested loader counts one deeper, and the one at
    // depth 32 refuses to go on.
    if (includeDepth_ >= maxIncludeDepth) error("include nested too deeply (a cycle?): " + path);
    // A separate loader has its own window, file name and line counter, so errors name the
    // included file and this loader's position is undisturbed. Registered handlers are not passed
    // on.
    CfgLoader nested;
    nested.keepOtherDirectives = keepOtherDirectives;
    nested.includeDepth_ = includeDepth_ + 1;
    // The included chunk becomes part of this tree, so its levels must count towards the same
    // limit.
    nested.nestingDepth_ = nestingDepth_;
    nested.loadFile(path);
    // The included fields arrive as one array value and are not merged into the surrounding chunk.
    values.push_back(CfgValue::array(nested.clearRoot()));
}

// ---------------------------------------------------------------- loadCached

const CfgChunk& loadCached(std::string_view path) {
    // std::map does not move its entries when others are added, and nothing is erased here, so
    // returned references stay valid.
    static std::map<std::string, CfgChunk, std::less<>> cache;
    std::string key(path);
    // Normalised before the lookup, so "a\b.cfg" and "a/b.cfg" share one entry. The changed form
    // is also the path that gets opened.
    for (char& c : key)
        if (c == '\\') c = '/';
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    CfgLoader loader;
    // If loading throws, nothing has been stored yet, and the next call for this path tries again.
    loader.loadFile(key);
    return cache.emplace(key, loader.clearRoot()).first->second;
}

} // namespace zq::utils
