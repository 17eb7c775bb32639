#include "patchrequisicoes.h"

std::function<bool(TFiltroPrecoMedio&)> TPatchRequisicoes::PedeFiltros;
