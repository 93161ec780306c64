#include "PPKCS12.h"
