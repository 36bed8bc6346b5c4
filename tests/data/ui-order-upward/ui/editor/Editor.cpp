#include "ui/look/Look.h"
#include "ui/controls/Chip.h"
