#include "ESistemaError.h"
