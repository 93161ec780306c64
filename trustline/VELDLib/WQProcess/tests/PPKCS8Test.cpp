#include "PPKCS8.h"
