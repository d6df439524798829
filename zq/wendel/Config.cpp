#include "zq/wendel/Config.hpp"
