#include "nfsemauahandle.h"

#include "nfseabrasfdao.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxrounding.h"

QString TNFSeMauaHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        ErroNotaSemDados(d);
    QStringList l;
    BlocoLote(l, QString::number(ProximoLote(QStringLiteral("LOTENFSEMAUA"))));
    CabecalhoRps(l, d, d.Texto("fk_serienota"));
    l << NaturezaOperacao(SemTraco(d.Texto("CODIBGE")), d.Valor("VlrIssRetido"));
    FlagsSimples(l);
    l << QStringLiteral("ValorServicos=") + Dinheiro(d.Valor("TotalServico"));
    RetencoesFederais(l, d, true, {QStringLiteral("PIS"), QStringLiteral("COFINS"), QStringLiteral("CSLL")});
    if (d.Valor("VlrIssRetido") > 0)
        l << QStringLiteral("IssRetido=1") << QStringLiteral("ValorIssRetido=") + DinheiroArredondado(d.Valor("VlrIssRetido"))
          << QStringLiteral("ValorIss=") + DinheiroArredondado(d.Valor("VlrIssRetido"));
    else
        l << QStringLiteral("IssRetido=2") << QStringLiteral("ValorIss=") + Dinheiro(d.Valor("VlrISS"));
    l << QStringLiteral("BaseCalculo=") + Dinheiro(d.Valor("TotalServico"))
      << QStringLiteral("Aliquota=") + Taxa(AliqIssCidade() / 100.0)
      << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoCompleto(d);
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacaoBruto(pedidoNota, discriminacao);
    l << QStringLiteral("Discriminacao=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota)
      << QStringLiteral("ItemListaServico=") + GetItemListaServico(pedidoNota)
      << QStringLiteral("CodigoTributacaoMunicipio=") + GetCodTribMunicipio(pedidoNota);
    const int local = LocalPrestacao(pedidoNota);
    if (local == 2)
        l << QStringLiteral("CodigoMunicipio=") + SemTraco(d.Texto("CODIBGE"));
    else if (local == 1)
        l << QStringLiteral("CodigoMunicipio=") + IbgeCidade();
    BlocoPrestador(l);
    BlocoTomador(l, d, nullptr);
    const QString os = TNFSeAbrasfDao::GetOS(pedidoNota);
    l << QStringLiteral("CodigoObra=") + os << QStringLiteral("Art=") + os << QStringLiteral("SALVARITEM");
    return GravaLote(l, false, NomeSeguro(d.Texto("Numero")) + QStringLiteral(".tx2"), true);
}

QString TNFSeMauaHandle::NaturezaOperacao(const QString& ibgeTomador, double issRetido)
{
    return ibgeTomador != QLatin1String(CodigoCidade) && issRetido > 0 ? QStringLiteral("NaturezaOperacao=2")
                                                                        : QStringLiteral("NaturezaOperacao=1");
}

QByteArray TNFSeMauaHandle::GerarXml(int pedidoNota)
{
    const QString lote = GerarTx2(pedidoNota);
    if (lote.isEmpty())
        return {};
    const QByteArray xml = TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf100, QStringLiteral("Mauá"));
    return xml.trimmed();
}
