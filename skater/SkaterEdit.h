// The skater's appearance driver lives with the other appearance code.
#pragma once

#include "appearance/SkaterEdit.h"
