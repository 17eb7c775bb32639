#include "nfsemauahandle.h"

#include "nfseabrasf100lote.h"

namespace {

const TNFSeAbrasf100Lote::TCidade Maua = {
    TNFSeMauaHandle::CodigoCidade, "Mauá", "LOTENFSEMAUA", "fk_serienota", false, false, nullptr};

} // namespace

QString TNFSeMauaHandle::GerarTx2(int pedidoNota)
{
    return TNFSeAbrasf100Lote::GerarTx2(pedidoNota, Maua);
}

QString TNFSeMauaHandle::NaturezaOperacao(const QString& ibgeTomador, double issRetido)
{
    return TNFSeAbrasf100Lote::NaturezaOperacao(ibgeTomador, issRetido, CodigoCidade);
}

QByteArray TNFSeMauaHandle::GerarXml(int pedidoNota)
{
    return TNFSeAbrasf100Lote::GerarXml(pedidoNota, Maua);
}
