#pragma once
// A readable text form of config objects, for tests that compare whole
// documents: one line per item, two blanks of indent per level.
//
//   widget <name> [new <type>] [attrs "<text>"]
//     <prop> = <value>
//     @<sub-widget name>
//   type <name>
//   import "<file>"
//
// Values: int 1, float 0.50, bool true, string "x", (<value>, <value>) for a
// list, name(<value>, ...) for a call, { <prop> = <value> ... } for a block.

#include <string>

#include "zq/wendel/Config.hpp"

namespace zq::test {

std::string dumpValue(const zq::wendel::Value& value);
std::string dumpConfig(const zq::wendel::Config& config);

} // namespace zq::test
