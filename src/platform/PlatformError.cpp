#include "PlatformError.h"
