#include "zq/wendel/WidgetConfig.hpp"
