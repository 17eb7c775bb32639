#include "notadao.h"

#include "notasaidadao.h"

QString TNotaDAO::GetModeloSerie(const QString& serie)
{
    return TNotaSaidaDAO::GetModeloSerie(serie).PrimeiroValor().toString().trimmed();
}
