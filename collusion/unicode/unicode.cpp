#include "unicode/unicode.h"
