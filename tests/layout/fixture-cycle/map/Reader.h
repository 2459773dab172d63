#include "scan/Text.h"
#include <windows.h>
