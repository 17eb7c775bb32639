#include "nfsesaovicentehandle.h"

#include "nfseabrasfdao.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxrounding.h"

QString TNFSeSaoVicenteHandle::GerarTx2(int pedidoNota, bool homologacao)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        return {};
    QStringList l;
    BlocoLote(l, QString::number(ProximoLote(QStringLiteral("LOTENFSESVicente"))));
    CabecalhoRps(l, d, QStringLiteral("8"));
    l << QStringLiteral("NaturezaOperacao=1") << QStringLiteral("RegimeEspecialTributacao=1");
    FlagsSimples(l);
    l << QString();
    l << QStringLiteral("ValorServicos=") + Dinheiro(d.Valor("TotalServico"));
    FlagIssRetido(l, d);
    l << QStringLiteral("ValorIss=") + Dinheiro(d.Valor("VlrISS")) << QStringLiteral("BaseCalculo=") + Dinheiro(d.Valor("TOTALGERAL"))
      << QStringLiteral("Aliquota=") + Taxa(AliqIssCidade());
    l << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoCompleto(d)
      << QStringLiteral("DescontoIncondicionado=") + Dinheiro(d.Valor("TOTALDESCONTOITEM"))
      << QStringLiteral("DescontoCondicionado=0.00");
    const bool retidos = PossuiImpostoRetido(pedidoNota);
    const auto federal = [&](const char* coluna) { return retidos ? Dinheiro(d.Valor(coluna)) : QStringLiteral("0.00"); };
    l << QStringLiteral("ValorPis=") + federal("VlrPis") << QStringLiteral("ValorCofins=") + federal("VlrCofins")
      << QStringLiteral("ValorInss=") + Dinheiro(d.Valor("VlrInss")) << QStringLiteral("ValorIr=") + Dinheiro(d.Valor("VlrIr"))
      << QStringLiteral("ValorCsll=") + federal("VlrCsll");
    if (homologacao)
        l << QStringLiteral("ItemListaServico=1") << QStringLiteral("CodigoTributacaoMunicipio=6")
          << QStringLiteral("CodigoMunicipio=999");
    else
        l << QStringLiteral("ItemListaServico=1401") << QStringLiteral("CodigoTributacaoMunicipio=4520001")
          << QStringLiteral("CodigoMunicipio=3551009");
    l << QStringLiteral("CodigoCnae=") + EmpresaCampo(TEmpresa::CNAE) << QString();
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacao(pedidoNota, discriminacao);
    l << QStringLiteral("Discriminacao=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota);
    BlocoPrestador(l);
    BlocoTomador(l, d, "ccm");
    l << QStringLiteral("SALVARITEM");
    return GravaLote(l, false, NomeSeguro(d.Texto("Numero")) + QStringLiteral(".txs"), false);
}

QByteArray TNFSeSaoVicenteHandle::GerarXml(int pedidoNota, bool homologacao)
{
    const QString lote = GerarTx2(pedidoNota, homologacao);
    if (lote.isEmpty())
        return {};
    const QByteArray xml = TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf100, QStringLiteral("São Vicente"));
    return xml;
}
