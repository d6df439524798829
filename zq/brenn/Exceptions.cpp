/*
 * Builds the texts of the loader's two errors and throws them as the base Exception. The library
 * error passes both of its lists through quoteEach, then through TextList, which joins them inside
 * square brackets for the formatter.
 */
#include "zq/brenn/Exceptions.hpp"

#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"

namespace zq::brenn {

namespace {
// A list of texts as the formatter writes one: "[a, b]".
struct TextList {
    // A reference, not a copy: the list must outlive the TextList that shows it.
    const std::vector<std::string>& items;
    std::string toString() const {
        std::string out = "[";
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The separator goes before each item but the first, so no comma trails and an empty
            // list gives "[]".
            if (i) out += ", ";
            out += items[i];
        }
        return out + "]";
    }
};

} // namespace

// Keeps order, count and duplicates. Quotes already inside an item are not escaped, so the result
// is for reading, not for parsing back.
std::vector<std::string> quoteEach(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back("\"" + item + "\"");
    return out;
}

// The name must be a non-null zero-terminated string, since it is appended to a std::string.
void throwProcNotFound(const char* name) { throw zq::core::Exception(std::string("Proc not found: ") + name); }

void throwLibraryNotFound(const std::vector<std::string>& names, const std::vector<std::string>& paths) {
    // Named locals keep the quoted lists alive while the TextList values refer to them. Names a
    // and b with no paths give: Tried ["a", "b"] in [].
    const auto quotedNames = quoteEach(names);
    const auto quotedPaths = quoteEach(paths);
    throw zq::core::Exception(
        zq::utils::format("OpenGL library not found. Tried {} in {}", TextList{quotedNames}, TextList{quotedPaths}));
}

} // namespace zq::brenn
