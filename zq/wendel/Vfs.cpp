#include "zq/wendel/Vfs.hpp"
