#include "farm/fields/Crop.h"
