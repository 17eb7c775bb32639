#include "nfseriodejaneirohandle.h"

#include "nfseabrasfdao.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxrounding.h"

QString TNFSeRioDeJaneiroHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        ErroNotaSemDados(d);
    QStringList l;
    BlocoLote(l, QString::number(pedidoNota));
    CabecalhoRps(l, d, d.Texto("serie"));
    l << QStringLiteral("NaturezaOperacao=1");
    FlagsSimples(l);
    l << QStringLiteral("ValorServicos=") + Dinheiro(d.Valor("TotalServico"));
    const bool retidos = PossuiImpostoRetido(pedidoNota);
    const auto federal = [&](const char* coluna) {
        return retidos ? DinheiroArredondado(d.Valor(coluna)) : QStringLiteral("0.00");
    };
    l << QStringLiteral("ValorPIS=") + federal("VlrPis") << QStringLiteral("ValorCOFINS=") + federal("VlrCofins")
      << QStringLiteral("ValorCSLL=") + federal("VlrCsll") << QStringLiteral("ValorINSS=") + DinheiroArredondado(d.Valor("VlrInss"))
      << QStringLiteral("ValorIR=") + DinheiroArredondado(d.Valor("VlrIr"));
    FlagIssRetido(l, d);
    l << QStringLiteral("ValorIss=") + Dinheiro(d.Valor("VlrISS")) << QStringLiteral("ValorIssRetido=") + Dinheiro(d.Valor("VlrIssRetido"))
      << QStringLiteral("BaseCalculo=") + Dinheiro(d.Valor("TotalServico"))
      << QStringLiteral("Aliquota=") + Taxa(TNFSeAbrasfDao::GetAliqIss(pedidoNota) / 100.0)
      << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoSimples(d);
    l << QStringLiteral("ItemListaServico=") + GetItemListaServico(pedidoNota).left(4)
      << QStringLiteral("CodigoCnae=") + EmpresaCampo(TEmpresa::CNAE)
      << QStringLiteral("CodigoTributacaoMunicipio=") + GetCodTribMunicipio(pedidoNota);
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacaoBruto(pedidoNota, discriminacao);
    l << QStringLiteral("Discriminacao=") + TrataTexto(discriminacao + GetTitulos(pedidoNota));
    l << QStringLiteral("CodigoMunicipio=3304557") << QStringLiteral("CnpjPrestador=") + EmpresaCampo(TEmpresa::CNPJ)
      << QStringLiteral("InscricaoMunicipalPrestador=") + EmpresaCampo(TEmpresa::ccm);
    l << QStringLiteral("CnpjTomador=") + d.Texto("Cpf") << QStringLiteral("RazaoSocialTomador=") + TrataTexto(d.Texto("Nome"))
      << QStringLiteral("EnderecoTomador=") + TrataTexto(d.Texto("EndCli")) << QStringLiteral("NumeroTomador=") + d.Texto("EndCliNum")
      << QStringLiteral("ComplementoTomador=") << QStringLiteral("BairroTomador=") + TrataTexto(d.Texto("EndCliBairro"))
      << QStringLiteral("CodigoMunicipioTomador=") + SemTraco(d.Texto("CODIBGE")) << QStringLiteral("UfTomador=") + d.Texto("EndCliUF")
      << QStringLiteral("CepTomador=") + SemTraco(d.Texto("EndCliCep"))
      << QStringLiteral("TelefoneTomador=") + TNFSeAbrasfDao::GetFoneCliente(d.Texto("Pk_cliFor").toInt())
      << QStringLiteral("EmailTomador=") + d.Texto("email") << QStringLiteral("SALVARITEM");
    return GravaLote(l, true, NomeSeguro(d.Texto("Numero")) + QStringLiteral(".tx2"), true);
}

QByteArray TNFSeRioDeJaneiroHandle::GerarXml(int pedidoNota)
{
    const QString lote = GerarTx2(pedidoNota);
    if (lote.isEmpty())
        return {};
    const QByteArray xml = TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf100, QStringLiteral("Rio de Janeiro"));
    return xml.trimmed();
}
