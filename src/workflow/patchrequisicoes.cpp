#include "patchrequisicoes.h"

std::function<bool(TFiltroPrecoMedio&)> TPatchRequisicoes::PedeFiltros;
std::function<QString(const QString&, const QString&)> TPatchRequisicoes::PedeTexto;
