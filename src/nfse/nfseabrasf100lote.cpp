/*
 * Builds the tx2 text batch of one RPS for the ABRASF 1.00 cities and turns it into the lote XML.
 * GerarTx2 reads the note's data once and appends key=value lines in a fixed order, mixing fixed
 * lines, shared blocks and the city's settings. It then hands the list to GravaLote under a name
 * made from the note's number. GerarXml runs GerarTx2 and passes the text to the converter with
 * the city's name, so a change to a line's key or order reaches the XML.
 */
#include "nfseabrasf100lote.h"

#include "nfseabrasfdao.h"
#include "nfsecidades.h"
#include "nfseconversor.h"

QString TNFSeAbrasf100Lote::GerarTx2(int pedidoNota, const TCidade& cidade)
{
    const TDados d(pedidoNota);
    // A note with no data is reported through ErroNotaSemDados before any line is built.
    if (d.Vazio())
        ErroNotaSemDados(d);
    QStringList l;
    BlocoLote(l, QString::number(ProximoLote(QString::fromLatin1(cidade.geradorLote))));
    CabecalhoRps(l, d, d.Texto(cidade.colunaSerie));
    l << NaturezaOperacao(SemTraco(d.Texto("CODIBGE")), d.Valor("VlrIssRetido"), cidade.codigo);
    FlagsSimples(l);
    l << QStringLiteral("ValorServicos=") + Dinheiro(d.Valor("TotalServico"));
    RetencoesFederais(l, d, true, {QStringLiteral("PIS"), QStringLiteral("COFINS"), QStringLiteral("CSLL")});
    // With ISS withheld, ValorIss repeats the withheld value and is always rounded. Otherwise the
    // city's issArredondado decides whether VlrISS is rounded.
    if (d.Valor("VlrIssRetido") > 0)
        l << QStringLiteral("IssRetido=1") << QStringLiteral("ValorIssRetido=") + DinheiroArredondado(d.Valor("VlrIssRetido"))
          << QStringLiteral("ValorIss=") + DinheiroArredondado(d.Valor("VlrIssRetido"));
    else
        l << QStringLiteral("IssRetido=2")
          << QStringLiteral("ValorIss=") +
                 (cidade.issArredondado ? DinheiroArredondado(d.Valor("VlrISS")) : Dinheiro(d.Valor("VlrISS")));
    const double aliquota = cidade.aliquotaDaNota ? TNFSeAbrasfDao::GetAliqIss(pedidoNota) : AliqIssCidade();
    l << QStringLiteral("BaseCalculo=") + Dinheiro(d.Valor("TotalServico"))
      << QStringLiteral("Aliquota=") + Taxa(aliquota / 100.0)
      << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoCompleto(d);
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacaoBruto(pedidoNota, discriminacao);
    l << QStringLiteral("Discriminacao=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota)
      << QStringLiteral("ItemListaServico=") + GetItemListaServico(pedidoNota)
      << QStringLiteral("CodigoTributacaoMunicipio=") + GetCodTribMunicipio(pedidoNota);
    // Only 2 (the taker's IBGE code) and 1 (the city's) write CodigoMunicipio; any other value
    // leaves the line out.
    const int local = LocalPrestacao(pedidoNota);
    if (local == 2)
        l << QStringLiteral("CodigoMunicipio=") + SemTraco(d.Texto("CODIBGE"));
    else if (local == 1)
        l << QStringLiteral("CodigoMunicipio=") + IbgeCidade();
    BlocoPrestador(l);
    BlocoTomador(l, d, cidade.inscricaoTomador);
    const QString os = TNFSeAbrasfDao::GetOS(pedidoNota);
    // The same OS number fills both CodigoObra and Art, and is empty when the first item has none.
    l << QStringLiteral("CodigoObra=") + os << QStringLiteral("Art=") + os << QStringLiteral("SALVARITEM");
    return GravaLote(l, false, NomeSeguro(d.Texto("Numero")) + QStringLiteral(".tx2"), true);
}

QString TNFSeAbrasf100Lote::NaturezaOperacao(const QString& ibgeTomador, double issRetido, const char* codigoCidade)
{
    // Both conditions are needed: a taker from another city with 0 withheld, or one from this city
    // with 12.50 withheld, still gets 1.
    return ibgeTomador != QLatin1String(codigoCidade) && issRetido > 0 ? QStringLiteral("NaturezaOperacao=2")
                                                                       : QStringLiteral("NaturezaOperacao=1");
}

QByteArray TNFSeAbrasf100Lote::GerarXml(int pedidoNota, const TCidade& cidade)
{
    const QString lote = GerarTx2(pedidoNota, cidade);
    // An empty tx2 means no batch was written, and the converter is not called.
    if (lote.isEmpty())
        return {};
    const QByteArray xml = TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf100, QString::fromUtf8(cidade.nome));
    return xml.trimmed();
}
