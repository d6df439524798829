/*
 * Feeds configuration texts to CfgLoader and compares the resulting tree of chunks, fields and
 * values with a compact one-line form. parse() loads a text and returns its tree, the two
 * describe() overloads call each other to flatten nested lists and directives, and expectError()
 * checks the message, file name and line of a refused text. Tests that need real files write them
 * into a TempDir, which removes them when it goes out of scope. Further tests cover includes, the
 * cache per path, copying, the text dump and the limit on nesting.
 */
#include "zq/utils/OldCfg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zq::utils;

namespace {

CfgChunk parse(std::string_view text) {
    CfgLoader loader;
    loader.loadString(text);
    // The tree is taken out of the loader because the loader ends with this function.
    return loader.clearRoot();
}

// A compact description of a value: n1.5, s'x', b1, {...}, d(name ...), -.
std::string describe(const CfgChunk& chunk);

// The type is checked before an accessor is called, since asking a value for the wrong type
// throws. Binary and unset values both end up as "-".
std::string describe(const CfgValue& v) {
    switch (v.type()) {
    case FieldType::Str: return "s'" + v.asStr() + "'";
    case FieldType::Nbr: {
        std::ostringstream s;
        // The stream's default of six significant digits applies: 100000 prints in full, while
        // 1000000 would read "1e+06".
        s << "n" << v.asNbr();
        return s.str();
    }
    case FieldType::Bool: return v.asBool() ? "b1" : "b0";
    case FieldType::Array: return "{" + describe(v.asArray()) + "}";
    case FieldType::Directive: return "d(" + v.asDirective().name + " " + describe(v.asDirective().parameters) + ")";
    default: return "-";
    }
}

// Fields separated by "; ", each "name=" (or "=" when anonymous) and its values separated by blanks.
std::string describe(const CfgChunk& chunk) {
    std::string out;
    for (std::uint32_t i = 0; i < chunk.fieldCount(); ++i) {
        if (i > 0) out += "; ";
        out += chunk.name(i) + "=";
        // The blank goes before a value, except the first, so `a = 1 2` becomes "a=n1 n2" with
        // nothing trailing.
        for (std::size_t v = 0; v < chunk.values(i).size(); ++v) out += (v ? " " : "") + describe(chunk.values(i)[v]);
    }
    return out;
}

// Holds bare pointers, so strings built at run time must outlive the cases that refer to them.
struct ErrorCase {
    const char* text;
    const char* message;
    int line;
};

void expectError(const ErrorCase& c) {
    SCOPED_TRACE(c.text);
    CfgLoader loader;
    try {
        loader.loadString(c.text);
        // This failure is not fatal, so the remaining cases of a table still run.
        ADD_FAILURE() << "no exception";
    } catch (const CfgLoaderException& e) {
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.fileName(), "(from memory)");
        EXPECT_EQ(e.line(), c.line);
        EXPECT_STREQ(e.typeName(), "zq.utils.OldCfg.CfgLoaderException");
        EXPECT_TRUE(e.file().empty());
    }
}

struct TempDir {
    std::filesystem::path path;
    // The directory name contains the name of the running test, so tests with different names do
    // not share files. An instance must be created inside a test, because current_test_info() is
    // null elsewhere.
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("zq_cfg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& content) const {
        // Binary mode keeps "\r\n" and "\n" exactly as given. The stream is a temporary that
        // closes at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(path / name, std::ios::binary) << content;
        return (path / name).string();
    }
};

} // namespace

// Newlines and commas both end a field, and empty fields vanish: `a = 1, 2` is a field "a"
// followed by an anonymous one. (array ...) yields the same value as braces, while (flatten ...)
// splices the values of nested lists into the surrounding field.
TEST(OldCfg, ParsesItemsValuesAndNesting) {
    struct Case {
        const char* text;
        const char* parsed;
    };
    // In strings, only escaped quotes and backslashes lose their backslash here; "\d" keeps it.
    // 1_000 is accepted as one number but reads as 1. Numbers out of range become infinity or 0
    // instead of failing. Comments in /+ +/ nest, and a 0xFF byte ends the input, so the field
    // after it is not read.
    const Case cases[] = {
        {"", ""},
        {"\n\n,,\n , \n", ""},
        {"a", "a="},
        {"a = 1 2 3", "a=n1 n2 n3"},
        {"a = 1, 2", "a=n1; =n2"},
        {"1 2", "=n1 n2"},
        {"a =\nb = 2", "a=; b=n2"},
        {"x = { y = 1 }", "x={y=n1}"},
        {"x = (array y = 1)", "x={y=n1}"},
        {"x = (flatten 1 { 2 { 3 } } (array 4))", "x=n1 n2 n3 n4"},
        {"'a' 'b'", "=s'a' s'b'"},
        {"s = 'it\\'s' 'a\\\\b' 'c\\d'", "s=s'it's' s'a\\b' s'c\\d'"},
        {"b = true false", "b=b1 b0"},
        {"truth = 1", "truth=n1"},
        {"n = 1e5 -2.5 .5 1_000 1e+2", "n=n100000 n-2.5 n0.5 n1 n100"},
        {"n = 1e999 -1e999 1e-999", "n=ninf n-inf n0"},
        {"a_b-9 = 'x' // comment\r\nc = /+ a /+ b +/ c +/ 2", "a_b-9=s'x'; c=n2"},
        {"a = 1 // comment at the end", "a=n1"},
        {"a = 1\n\xFF b = 2", "a=n1"},
        {"x = { a = 1\n b = { c = 'd' } }, y", "x={a=n1; b={c=s'd'}}; y="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(parse(c.text)), c.parsed);
    }
}

TEST(OldCfg, IndexesFieldsByName) {
    CfgChunk root = parse("a = 1\n b = 2\n a = 3\n 4\n");
    EXPECT_EQ(root.fieldCount(), 4u);
    EXPECT_EQ(root.count("a"), 2u);
    EXPECT_EQ(root.count("b"), 1u);
    EXPECT_EQ(root.count("c"), 0u);
    // The fourth field has no name, yet the empty name counts 0: anonymous fields are reachable by
    // position but not by name.
    EXPECT_EQ(root.count(""), 0u);
    auto a = root.positions("a");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], 0);
    // Positions are field indices in source order, ready to be passed to values().
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(root.values(a[1])[0].asNbr(), 3);
    EXPECT_TRUE(root.positions("zz").empty());

    CfgChunk copy = root; // deep and independent
    // Replacing the source shows that the copy has its own fields and its own name index.
    root = CfgChunk();
    EXPECT_EQ(copy.count("a"), 2u);
    EXPECT_THROW((void)copy.values(0)[0].asStr(), zq::core::Exception);

    // Nested chunks and directives are copied, not shared.
    CfgLoader keeping;
    // Without this flag the unknown directive "foo" would be refused as not found.
    keeping.keepOtherDirectives = true;
    keeping.loadString("x = { y = 1 } (foo z = 'w') 'v' true");
    CfgChunk nested = keeping.root();
    // Drops the loader's tree, so the check below can succeed only if nested holds copies of its
    // own.
    keeping.reset();
    EXPECT_EQ(describe(nested), "x={y=n1} d(foo z=s'w') s'v' b1");
}

TEST(OldCfg, ReportsSyntaxErrorsWithLine) {
    const ErrorCase cases[] = {
        {"true = 1", "invalid value char: =", 1},
        {"a = 1E5", "invalid value char: E", 1},
        {"a = 5x", "invalid value char: x", 1},
        {"a = 1 /* x */", "invalid value char: /", 1},
        {"a = 1\nb = @", "invalid value char: @", 2},
        {"t", "expected name", 1},
        {"fal", "expected name", 1},
        {"x = {", "unexpected end of file, expected '}'", 1},
        {"x = (array a = 1", "unexpected end of file, expected ')'", 1},
        {"}", "invalid nesting: unexpected '}'", 1},
        {"a = )", "invalid nesting: unexpected ')'", 1},
        {"x = ( array)", "expected name", 1},
        {"x = (array { a ) }", "invalid nesting: unexpected ')'", 1},
        {"x = (include 'a' 'b')", "include expects exactly one string parameter", 1},
        {"x = (include 1)", "include expects exactly one string parameter", 1},
        {"x = (foo)", "directive not found: foo", 1},
        {"/+ a", "unterminated comment", 1},
        {"/+ a /+ b +/\n", "unterminated comment", 2},
        {"a = 'open", "unexpected end of file", 1},
        {"a = 'two\nlines'\nb = 'x\ny' @", "invalid value char: @", 4},
        {"// one\n/+ two\n+/ // three\n x = $", "invalid value char: $", 4},
    };
    for (const ErrorCase& c : cases) expectError(c);
}

TEST(OldCfg, KeepsOrHandlesOtherDirectives) {
    CfgLoader keeping;
    keeping.keepOtherDirectives = true;
    keeping.loadString("x = (foo a = 1)");
    EXPECT_EQ(describe(keeping.root()), "x=d(foo a=n1)");

    CfgLoader handled;
    // A handler gets the directive's parameters and the value list of the field being read, and
    // may append any number of values. Here 7 is added twice ahead of the 8 that follows. It reads
    // the first value of the first parameter, so the directive must be given one.
    handled.addValueHandler("twice", [](CfgChunk& params, CfgValueList& values) {
        for (int i = 0; i < 2; ++i) values.push_back(params.values(0)[0]);
    });
    handled.loadString("x = (twice 7) 8");
    EXPECT_EQ(describe(handled.root()), "x=n7 n7 n8");
}

TEST(OldCfg, LoadsFilesWithIncludes) {
    TempDir dir;
    // The carriage returns must not leak into the values. The included file becomes one list value
    // of x, not extra fields of the outer file.
    std::string inner = dir.write("inner.cfg", "y = 2\r\nz = 'q'\r\n");
    std::string outer = dir.write("outer.cfg", "a = 1\nx = (include '" + inner + "')\n");
    CfgLoader loader;
    loader.loadFile(outer);
    EXPECT_EQ(describe(loader.root()), "a=n1; x={y=n2; z=s'q'}");
    // After an include the loader names the outer file again.
    EXPECT_EQ(loader.fileName(), outer);

    // An error inside an included file names that file and its line.
    std::string broken = dir.write("broken.cfg", "ok = 1\n\nbad = #\n");
    std::string top = dir.write("top.cfg", "x = (include '" + broken + "')\n");
    try {
        CfgLoader l;
        l.loadFile(top);
        ADD_FAILURE() << "no exception";
    } catch (const CfgLoaderException& e) {
        EXPECT_EQ(e.message(), "invalid value char: #");
        EXPECT_EQ(e.fileName(), broken);
        EXPECT_EQ(e.line(), 3);
    }
}

TEST(OldCfg, MissingFilesAndIncludeCyclesFail) {
    TempDir dir;
    CfgLoader loader;
    EXPECT_THROW(loader.loadFile((dir.path / "none.cfg").string()), zq::core::Exception);

    // The path is worked out before the file exists, because the file has to contain its own path.
    std::string self = (dir.path / "self.cfg").string();
    dir.write("self.cfg", "x = (include '" + self + "')\n");
    CfgLoader cyclic;
    // A file that includes itself must end in an exception instead of recursing without end.
    EXPECT_THROW(cyclic.loadFile(self), CfgLoaderException);
}

TEST(OldCfg, LoadCachedSharesOneChunkPerPath) {
    TempDir dir;
    std::string path = dir.write("cached.cfg", "v = 1\n");
    const CfgChunk& first = loadCached(path);
    std::string backslashed = path;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    std::filesystem::remove(path); // a second read would fail now
    // Both spellings of the path lead to the same cache entry, and comparing addresses shows that
    // it is the same object, not an equal copy. The reference from the first call must therefore
    // stay valid across later calls.
    EXPECT_EQ(&loadCached(backslashed), &first);
    EXPECT_EQ(describe(first), "v=n1");
}

TEST(OldCfg, TextForm) {
    CfgChunk root = parse("a = 'x' 1.5 true\nb = { c = 2 }\n3");
    // These two kinds are added by hand, as describe() would show both of them only as "-".
    root.addField("d", {CfgValue::binary({1, 2, 3}), CfgValue()});
    EXPECT_EQ(root.toText(), "  a:str:'x' nbr:1.50 bool:true\n"
                             "  b:array:{\n"
                             "    c:nbr:2.00\n"
                             "  }\n"
                             "  nbr:3.00\n"
                             "  d:binary:'3 notype\n");
}

TEST(OldCfg, LongInputs) {
    std::string text = "n =";
    for (int i = 0; i < 20000; ++i) text += " " + std::to_string(i);
    text += "\ns = '" + std::string(100000, 'x') + "'";
    CfgChunk root = parse(text);
    // Fatal on purpose: the next line reads item 19999, which must exist.
    ASSERT_EQ(root.values(0).size(), 20000u);
    EXPECT_EQ(root.values(0)[19999].asNbr(), 19999);
    EXPECT_EQ(root.values(1)[0].asStr().size(), 100000u);
}

// Nesting is bounded, so no input can exhaust the stack: beyond 256 open
// lists the reader stops with "nested too deeply" at the line it reached.
TEST(OldCfg, DeepNestingIsRefused) {
    auto repeat = [](std::string_view s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // 256 levels are read in full.
    CfgChunk deep = parse("x = " + repeat("{", 256) + repeat("}", 256));
    const CfgChunk* inner = &deep;
    int levels = 0;
    // Each list holds one anonymous field whose first value is the next list. The innermost one is
    // empty, so its fieldCount() of 0 ends the walk with the count at 256.
    while (inner->fieldCount() == 1 && !inner->values(0).empty() && inner->values(0)[0].type() == FieldType::Array) {
        inner = &inner->values(0)[0].asArray();
        ++levels;
    }
    EXPECT_EQ(levels, 256);

    const std::string braces = "x = " + repeat("{", 257) + repeat("}", 257);
    const std::string directives = "x = " + repeat("(array ", 300) + repeat(")", 300);
    // Braces and directives share one limit: 200 pairs would open 400 levels. The text is never
    // closed, so the depth error must come before the one about a missing bracket.
    const std::string mixed = "a = 1\n" + repeat("{ (flatten ", 200);
    const std::string huge = repeat("{", 20000); // far past where the stack would end
    const std::string unclosedDeep = "\n\n" + repeat("{", 300);
    const ErrorCase cases[] = {
        {braces.c_str(), "nested too deeply", 1},       {directives.c_str(), "nested too deeply", 1},
        {mixed.c_str(), "nested too deeply", 2},        {huge.c_str(), "nested too deeply", 1},
        {unclosedDeep.c_str(), "nested too deeply", 3},
    };
    for (const ErrorCase& c : cases) expectError(c);

    // An include counts the levels open around it: 200 + 100 are too many.
    TempDir dir;
    std::string inner100 = dir.write("inner.cfg", "\ny = " + repeat("{", 100) + repeat("}", 100) + "\n");
    std::string outer =
        dir.write("outer.cfg", "x = " + repeat("{", 200) + "(include '" + inner100 + "')" + repeat("}", 200) + "\n");
    try {
        CfgLoader loader;
        loader.loadFile(outer);
        ADD_FAILURE() << "no exception";
    } catch (const CfgLoaderException& e) {
        EXPECT_EQ(e.message(), "nested too deeply");
        EXPECT_EQ(e.fileName(), inner100);
        EXPECT_EQ(e.line(), 2);
    }
    // The same loader reads a shallow text afterwards.
    CfgLoader loader;
    EXPECT_THROW(loader.loadString(braces), CfgLoaderException);
    // The failed load stopped with many lists open. reset() clears that state, so the next text
    // starts again at depth zero with an empty root.
    loader.reset();
    loader.loadString("z = { 1 }");
    EXPECT_EQ(describe(loader.root()), "z={=n1}");
}
