/*
 * Builds one note's RPS batch for Cascavel as key=value lines and turns it into the ABRASF 1.00
 * lote XML. GerarTx2 reads the note through TDados, checks that it has a service total, and writes
 * the lines in the city's order: lote block, RPS header, values, service codes, provider, then
 * taker. It saves them with GravaLote and returns that call's result. GerarXml hands this result
 * to TNFSeConversor::Converte as the batch path, so the XML comes from the saved batch rather than
 * from the note directly.
 */
#include "nfsecascavelhandle.h"

#include "nfseabrasfdao.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxexception.h"
#include "kxrounding.h"

QString TNFSeCascavelHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    // A note with no data yields an empty string, and GerarXml then returns empty too.
    if (d.Vazio())
        return {};
    const double total = d.Valor("TotalServico");
    // The rate is the tax over the service total: a note without one has none.
    if (total == 0)
        throw EKxError(QStringLiteral("-A nota %1 não tem valor de serviços: a alíquota do ISS não pode ser calculada.")
                           .arg(d.Texto("Numero").trimmed()));
    QStringList l;
    // Each call takes a new lote number from ProximoLote under this city's own key.
    BlocoLote(l, QString::number(ProximoLote(QStringLiteral("LOTENFSECASCAVEL"))));
    CabecalhoRps(l, d, d.Texto("serie"));
    l << QStringLiteral("NaturezaOperacao=1");
    FlagsSimples(l);
    l << QStringLiteral("ValorServicos=") + Dinheiro(total);
    RetencoesFederais(l, d, false, {QStringLiteral("PIS"), QStringLiteral("COFINS"), QStringLiteral("CSLL")});
    FlagIssRetido(l, d);
    l << QStringLiteral("ValorIss=") + Dinheiro(d.Valor("VlrISS")) << QStringLiteral("ValorIssRetido=") + Dinheiro(d.Valor("VlrIssRetido"))
      << QStringLiteral("BaseCalculo=") + Dinheiro(total);
    // The rate uses the retained ISS when there is any, and otherwise the ISS due. For example,
    // VlrIssRetido 0 with VlrISS 50 uses 50.
    const double imposto = d.Valor("VlrIssRetido") > 0 ? d.Valor("VlrIssRetido") : d.Valor("VlrISS");
    // With a tax of 50 over a total of 1000, this gives 50 / 1000 * 100 = 5 before Arredonda. The
    // zero check above keeps the division defined.
    l << QStringLiteral("Aliquota=") + Taxa(Arredonda(imposto / total * 100.0));
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacao(pedidoNota, discriminacao);
    l << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoSimples(d)
      << QStringLiteral("Discriminacao=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota);
    l << QStringLiteral("ItemListaServico=1709") << QStringLiteral("CodigoCnae=") + EmpresaCampo(TEmpresa::CNAE)
      << QStringLiteral("CodigoMunicipio=") + IbgeCidade()
      << QStringLiteral("CodigoTributacaoMunicipio=") + EmpresaCampo(TEmpresa::CodigoAtividadePrefeitura);
    BlocoPrestador(l);
    BlocoTomador(l, d, "CcmCli");
    l << QStringLiteral("SALVARITEM");
    return GravaLote(l, false, NomeCnpjSerieNumero(d), false);
}

QByteArray TNFSeCascavelHandle::GerarXml(int pedidoNota)
{
    const QString lote = GerarTx2(pedidoNota);
    // Converte is never called without a batch.
    if (lote.isEmpty())
        return {};
    const QByteArray xml = TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf100, QStringLiteral("Cascavel"));
    return xml;
}
