#pragma once
// Registers every creatable appender class with the appender list.

namespace zq::utils::log {

void initAppenders();

} // namespace zq::utils::log
