#include "nfseguarulhoshandle.h"

#include "nfseabrasf100lote.h"

namespace {

const TNFSeAbrasf100Lote::TCidade Guarulhos = {
    TNFSeGuarulhosHandle::CodigoCidade, "Guarulhos", "LOTENFSEGRU", "serie", true, true, "ccm"};

} // namespace

QString TNFSeGuarulhosHandle::GerarTx2(int pedidoNota)
{
    return TNFSeAbrasf100Lote::GerarTx2(pedidoNota, Guarulhos);
}

QString TNFSeGuarulhosHandle::NaturezaOperacao(const QString& ibgeTomador, double issRetido)
{
    return TNFSeAbrasf100Lote::NaturezaOperacao(ibgeTomador, issRetido, CodigoCidade);
}

QByteArray TNFSeGuarulhosHandle::GerarXml(int pedidoNota)
{
    return TNFSeAbrasf100Lote::GerarXml(pedidoNota, Guarulhos);
}
