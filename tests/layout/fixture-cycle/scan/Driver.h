#include "map/Reader.h"
