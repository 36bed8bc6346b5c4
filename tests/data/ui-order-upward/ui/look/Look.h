#pragma once

// The look reaching up to a control: the order check must refuse it.
#include "ui/controls/Chip.h"
