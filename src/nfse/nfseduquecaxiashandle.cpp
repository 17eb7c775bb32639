#include "nfseduquecaxiashandle.h"

#include "nfseabrasfdao.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxrounding.h"

QString TNFSeDuqueCaxiasHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        return {};
    QStringList l;
    BlocoLote(l, QString::number(ProximoLote(QStringLiteral("LOTENFSEDuque"))));
    CabecalhoRps(l, d, d.Texto("fk_serienota"));
    l << QStringLiteral("NaturezaOperacao=1");
    FlagsSimples(l);
    l << QStringLiteral("ValorServicos=") + Dinheiro(d.Valor("TotalServico"));
    RetencoesFederais(l, d, false, {QStringLiteral("PIS"), QStringLiteral("COFINS"), QStringLiteral("CSLL")});
    FlagIssRetido(l, d);
    l << QStringLiteral("ValorIss=") + Dinheiro(d.Valor("VlrISS")) << QStringLiteral("ValorIssRetido=") + Dinheiro(d.Valor("VlrIssRetido"))
      << QStringLiteral("BaseCalculo=") + Dinheiro(d.Valor("TotalServico"))
      << QStringLiteral("Aliquota=") + Taxa(AliqIssCidade() / 100.0)
      << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoSimples(d);
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacao(pedidoNota, discriminacao);
    l << QStringLiteral("Discriminacao=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota);
    l << QStringLiteral("ItemListaServico=1401") << QStringLiteral("CodigoCnae=1401") << QStringLiteral("CodigoMunicipio=3301702");
    BlocoPrestador(l);
    BlocoTomador(l, d, "CcmCli");
    l << QStringLiteral("SALVARITEM");
    return GravaLote(l, false, NomeCnpjSerieNumero(d), false);
}

QByteArray TNFSeDuqueCaxiasHandle::GerarXml(int pedidoNota)
{
    const QString lote = GerarTx2(pedidoNota);
    if (lote.isEmpty())
        return {};
    const QByteArray xml = TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf100, QStringLiteral("Duque de Caxias"));
    return xml;
}
