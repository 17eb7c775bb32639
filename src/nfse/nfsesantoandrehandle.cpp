#include "nfsesantoandrehandle.h"

#include "nfseabrasfdao.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxrounding.h"

QString TNFSeSantoAndreHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        ErroNotaSemDados(d);
    QStringList l;
    BlocoLote(l, QString::number(ProximoLote(QStringLiteral("LOTENFSEMAUA"))));
    CabecalhoRps(l, d, d.Texto("fk_serienota"));
    l << QStringLiteral("NaturezaOperacao=1")
      << (EmpresaSimples() ? QStringLiteral("OptanteSimplesNacional=1") : QStringLiteral("OptanteSimplesNacional=2"))
      << QStringLiteral("RegimeEspecialTributacao=6") << QStringLiteral("IncentivadorCultural=2") << QStringLiteral("Status=1");
    l << QStringLiteral("ValorServicos=") + Dinheiro(d.Valor("TotalServico"));
    RetencoesFederais(l, d, true, {QStringLiteral("PIS"), QStringLiteral("COFINS"), QStringLiteral("CSLL")});
    if (d.Valor("VlrIssRetido") > 0)
        l << QStringLiteral("IssRetido=1") << QStringLiteral("ValorIssRetido=") + DinheiroArredondado(d.Valor("VlrIssRetido"))
          << QStringLiteral("ValorIss=") + DinheiroArredondado(d.Valor("VlrIssRetido"));
    else
        l << QStringLiteral("IssRetido=2");
    QString aliquota = FormatByMask(QStringLiteral("0,.0000"), TNFSeAbrasfDao::GetAliqIss(pedidoNota) / 100.0);
    aliquota.remove(QLatin1Char('.'));
    aliquota.replace(aliquota.indexOf(QLatin1Char(',')), 1, QLatin1Char('.'));
    l << QStringLiteral("BaseCalculo=") + Dinheiro(d.Valor("TotalServico")) << QStringLiteral("Aliquota=") + aliquota
      << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoCompleto(d);
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacaoBruto(pedidoNota, discriminacao);
    l << QStringLiteral("ItemListaServico=") + GetItemListaServico(pedidoNota)
      << QStringLiteral("CodigoTributacaoMunicipio=") + GetCodTribMunicipio(pedidoNota)
      << QStringLiteral("Discriminacao=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota)
      << QStringLiteral("CodigoMunicipio=3547809");
    BlocoPrestador(l);
    BlocoTomador(l, d, nullptr);
    l << QStringLiteral("SALVARITEM");
    return GravaLote(l, false, NomeSeguro(d.Texto("Numero")) + QStringLiteral(".tx2"), true);
}

QByteArray TNFSeSantoAndreHandle::GerarXml(int pedidoNota)
{
    const QString lote = GerarTx2(pedidoNota);
    if (lote.isEmpty())
        return {};
    const QByteArray xml = TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf100, QStringLiteral("Santo André"));
    return xml.trimmed();
}
