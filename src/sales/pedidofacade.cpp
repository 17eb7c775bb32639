#include "pedidofacade.h"
