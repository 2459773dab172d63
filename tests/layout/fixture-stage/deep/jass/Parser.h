// A parser that reaches forward into the value flow: the stage check must refuse it.
#pragma once

#include "deep/flow/Values.h"
