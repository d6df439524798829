#include "zq/wendel/ConfigLinker.hpp"
