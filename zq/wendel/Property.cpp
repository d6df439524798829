#include "zq/wendel/Property.hpp"

#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"

namespace zq::wendel {

void detail::throwReadOnly(const std::string& name) {
    throw zq::core::Exception(zq::utils::format("Proprty '{}' is read-only", name));
}

int iterProperties(const std::vector<Property>& records, const std::function<int(const Property&)>& callback) {
    for (const Property& p : records)
        if (int r = callback(p)) return r;
    return 0;
}

} // namespace zq::wendel
