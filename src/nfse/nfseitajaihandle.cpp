#include "nfseitajaihandle.h"

#include "nfseabrasfdao.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxrounding.h"

QString TNFSeItajaiHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        return {};
    const QString natureza = NaturezaOperacao(EmpresaSimples(), LocalPrestacao(pedidoNota), d.Valor("VlrIssRetido"));
    QStringList l;
    BlocoLote(l, QString::number(ProximoLote(QStringLiteral("LOTENFSEITAJAI"))), QStringLiteral("Versao=1.00"));
    CabecalhoRps(l, d, QStringLiteral("NFSE"));
    if (!natureza.isEmpty())
        l << natureza;
    FlagsSimples(l);
    l << QStringLiteral("ValorServicos=") + Dinheiro(d.Valor("TotalServico"));
    RetencoesFederais(l, d, false, {QStringLiteral("PIS"), QStringLiteral("CSLL"), QStringLiteral("COFINS")});
    l << QStringLiteral("DescontoIncondicionado=") + Dinheiro(d.Valor("TOTALDESCONTOITEM"));
    FlagIssRetido(l, d);
    l << QStringLiteral("ValorIss=") + Dinheiro(d.Valor("VlrISS")) << QStringLiteral("ValorIssRetido=") + Dinheiro(d.Valor("VlrIssRetido"))
      << QStringLiteral("BaseCalculo=") + Dinheiro(d.Valor("TOTALGERAL"))
      << QStringLiteral("Aliquota=") + Taxa(AliqIssCidade() / 100.0)
      << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoCompleto(d);
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacao(pedidoNota, discriminacao);
    l << QStringLiteral("ItemListaServico=") + EmpresaCampo(TEmpresa::CodigoAtividadePrefeitura)
      << QStringLiteral("Discriminacao=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota)
      << QStringLiteral("CodigoMunicipio=4208203");
    BlocoPrestador(l);
    BlocoTomador(l, d, nullptr);
    l << QStringLiteral("SALVARITEM");
    return GravaLote(l, false, NomeSeguro(d.Texto("Numero")) + QStringLiteral(".txs"), false);
}

QString TNFSeItajaiHandle::NaturezaOperacao(bool simples, int local, double issRetido)
{
    if (simples) {
        if ((local == 2 || local == 1) && issRetido > 0)
            return QStringLiteral("NaturezaOperacao=601");
        if (local == 2 && issRetido == 0)
            return QStringLiteral("NaturezaOperacao= 511");
        if (local == 1)
            return QStringLiteral("NaturezaOperacao=501");
        return {};
    }
    if (local == 2 && issRetido > 0)
        return QStringLiteral("NaturezaOperacao=13");
    if (local == 1 && issRetido > 0)
        return QStringLiteral("NaturezaOperacao=12");
    if (local == 2 && issRetido == 0)
        return QStringLiteral("NaturezaOperacao=15");
    if (local == 1)
        return QStringLiteral("NaturezaOperacao=101");
    return {};
}

QByteArray TNFSeItajaiHandle::GerarXml(int pedidoNota)
{
    const QString lote = GerarTx2(pedidoNota);
    if (lote.isEmpty())
        return {};
    // Itajaí codes the nature of operation with its own values (12, 13, 101,
    // 601...), outside the ABRASF 1.00 list; the city's own publication of the
    // schema is not carried, so its lote is written unchecked.
    const QByteArray xml =
        TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf100, QStringLiteral("Itajaí"), false);
    return xml;
}
