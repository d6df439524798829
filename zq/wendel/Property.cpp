/*
 * Holds the non-template parts of the property records: two throwing helpers, which the fallback
 * callbacks run when they are called rather than when they are fetched, and the record loop that a
 * non-zero result ends.
 */
#include "zq/wendel/Property.hpp"

#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {

void detail::throwReadOnly(const std::string& name) {
    throw zq::core::Exception(zq::utils::format("Proprty '{}' is read-only", name));
}

void detail::throwUnbound(const std::string& name, const std::string& className) {
    throwWendelException("Property '{}' of a {} is not bound by its definition", name, className);
}

int iterProperties(const std::vector<Property>& records, const std::function<int(const Property&)>& callback) {
    for (const Property& p : records)
        if (int r = callback(p)) return r;
    return 0;
}

} // namespace zq::wendel
