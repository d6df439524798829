#pragma once
// What the containers share: the exception of a bad index or missing key.

#include "zq/core/Exception.hpp"

#include <string>

namespace cordel {

class IndexOutOfBoundsException : public zq::core::Exception {
public:
    IndexOutOfBoundsException() : Exception("Index out of bounds") {}
    explicit IndexOutOfBoundsException(std::string message) : Exception(std::move(message)) {}
    const char* typeName() const noexcept override { return "cordel.share.IndexOutOfBoundsException"; }
};

} // namespace cordel
