#include "calculoimpostositem.h"

namespace {

TCalculoImpostosItem::TFabrica& FabricaInstalada()
{
    static TCalculoImpostosItem::TFabrica fabrica;
    return fabrica;
}

} // namespace

const QString TCalculoImpostosItem::MsgIndisponivel =
    QStringLiteral("-Cálculo de impostos não disponível nesta instalação.");

void TCalculoImpostosItem::InstalaFabrica(TFabrica fabrica)
{
    FabricaInstalada() = std::move(fabrica);
}

const TCalculoImpostosItem::TFabrica& TCalculoImpostosItem::Fabrica()
{
    return FabricaInstalada();
}
