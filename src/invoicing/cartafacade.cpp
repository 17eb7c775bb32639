#include "cartafacade.h"
