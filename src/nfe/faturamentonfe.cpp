#include "faturamentonfe.h"

#include "kxexception.h"

namespace faturamentonfe {
TFaturamentoNfe* instalado = nullptr;
} // namespace faturamentonfe

TFaturamentoNfe& TFaturamentoNfe::Instalado()
{
    if (!faturamentonfe::instalado)
        throw EKxError(QStringLiteral("-O faturamento de notas não está disponível neste programa."));
    return *faturamentonfe::instalado;
}

void TFaturamentoNfe::Instala(TFaturamentoNfe* faturamento)
{
    faturamentonfe::instalado = faturamento;
}
