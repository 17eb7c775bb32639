#include "nfsesaopaulohandle.h"

#include "nfeeletronicahandle.h"
#include "nfseabrasfdao.h"
#include "nfsecidades.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxtextutils.h"
#include "municipio.h"
#include "runtimesession.h"
#include "session.h"

#include <cmath>

QString TNFSeSaoPauloHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        return {};
    const double deducoes = TNFSeAbrasfDao::GetDeducoesIss(pedidoNota);
    const int municipioPrestacao = d.Texto("Fk_Municipio_prest").toInt();
    TMunicipio cidade;
    if (!cidade.LoadByPk(municipioPrestacao) || cidade.IsEmpty())
        cidade.LoadByPk(EmpresaCampo(TEmpresa::Fk_Municipio).toInt());
    const auto campoCidade = [&cidade](const char* coluna) {
        return cidade.IsEmpty() ? QString() : cidade.GetInternalDataSet()->FieldByName(QString::fromLatin1(coluna))->AsString();
    };
    double aliquota = TNFSeAbrasfDao::GetAliqIss(pedidoNota);
    if (aliquota == 0)
        aliquota = campoCidade("ALIQISS").toDouble();

    QString codigo;
    {
        const auto q = TNFSeAbrasfDao::SqlCodigoServico(pedidoNota).CriaQuery();
        q->Open();
        if (!q->IsEmpty()) {
            TNFEEletronicaHandle rps;
            rps.Empresa = EmpresaCampo(TEmpresa::PK_Empresas).toInt();
            rps.CarregaCodigosServico();
            codigo = rps.CodigoServicoProduto(q->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString(),
                                              q->FieldByName(QStringLiteral("FK_CFOP"))->AsString(),
                                              q->FieldByName(QStringLiteral("FK_CODIGOSERVICO"))->AsString());
        }
    }
    const QString data = d.Data("DataEmissao").toString(QStringLiteral("yyyy-MM-dd"));
    const qint64 total = std::llround(d.Valor("TOTALGERAL") * 10000.0);
    const qint64 deducao = std::llround(deducoes * 10000.0);

    QStringList l;
    l << QStringLiteral("formato=tx2") << QStringLiteral("padrao=TecnoNFSe") << QString() << QStringLiteral("INCLUIR")
      << QStringLiteral("CpfCnpjRemetente=") + EmpresaCampo(TEmpresa::CNPJ) << QStringLiteral("transacao=true")
      << QStringLiteral("DataInicio=") + data << QStringLiteral("DataFim=") + data << QStringLiteral("Versao=1")
      << QStringLiteral("MetodoEnvio=WS") << QStringLiteral("ValorTotalServicos=") + Dinheiro(d.Valor("TOTALGERAL"))
      << QStringLiteral("ValorTotalDeducoes=") + Dinheiro(deducoes)
      << QStringLiteral("ValorTotalBaseCalculo=") + Dinheiro(double(total - deducao) / 10000.0) << QStringLiteral("SALVAR")
      << QString();
    l << QStringLiteral("INCLUIRRPS") << QStringLiteral("IdRps=") + QString::number(d.Texto("Numero").trimmed().toLongLong())
      << QStringLiteral("InscricaoMunicipalPrestador=") + EmpresaCampo(TEmpresa::ccm)
      << QStringLiteral("SerieRPS=") + d.Texto("fk_serienota") << QStringLiteral("NumeroRPS=") + d.Texto("Numero")
      << QStringLiteral("TipoRPS=2") << QStringLiteral("DataEmissao=") + data << QStringLiteral("SituacaoNota=1");
    l << (municipioPrestacao != 0 ? QStringLiteral("TipoTributacao=7") : QStringLiteral("TipoTributacao=6"));
    l << QStringLiteral("ValorServicos=") + Dinheiro(d.Valor("TOTALGERAL")) << QStringLiteral("ValorDeducoes=") + Dinheiro(deducoes)
      << QStringLiteral("ValorPis=") + Dinheiro(d.Valor("VlrPis")) << QStringLiteral("ValorCsll=") + Dinheiro(d.Valor("VlrCsll"))
      << QStringLiteral("ValorCofins=") + Dinheiro(d.Valor("VlrCofins")) << QStringLiteral("ValorInss=") + Dinheiro(d.Valor("VlrInss"))
      << QStringLiteral("ValorIr=") + Dinheiro(d.Valor("VlrIr"));
    l << QStringLiteral("CodigoItemListaServico=") + codigo << QStringLiteral("AliquotaISS=") + Dinheiro(aliquota);
    l << (d.Valor("VlrIssRetido") > 0 ? QStringLiteral("ISSRetido=true") : QStringLiteral("ISSRetido=false"));
    l << QStringLiteral("CpfCnpjTomador=") + d.Texto("Cpf") << QStringLiteral("InscricaoMunicipalTomador=") + d.Texto("ccm")
      << QStringLiteral("RazaoSocialTomador=") + TrataTexto(d.Texto("Nome")) << QStringLiteral("TipoLogradouroTomador=A")
      << QStringLiteral("EnderecoTomador=") + TrataTexto(d.Texto("EndCli")) << QStringLiteral("NumeroTomador=") + d.Texto("EndCliNum")
      << QStringLiteral("ComplementoTomador=") + TrataTexto(d.Texto("EndCliComp"))
      << QStringLiteral("BairroTomador=") + TrataTexto(d.Texto("EndCliBairro"))
      << QStringLiteral("CodigoCidadeTomador=") + SemTraco(d.Texto("CODIBGE")) << QStringLiteral("UFTomador=") + d.Texto("EndCliUF")
      << QStringLiteral("CEPTomador=") + SemTraco(d.Texto("EndCliCep"))
      << QStringLiteral("EmailTomador=") + PrimeiroEmail(d.Texto("email"));
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacaoAgrupada(pedidoNota, discriminacao);
    l << QStringLiteral("DiscriminacaoServico=") + TrataTexto(discriminacao + GetTitulos(pedidoNota));
    if (municipioPrestacao != 0)
        l << QStringLiteral("CodigoCidadePrestacao=") + OnlyDigits(campoCidade("CODIBGE"));
    l << QStringLiteral("SALVARRPS");
    return GravaLote(l, false, NomeSeguro(d.Texto("Numero")) + QStringLiteral(".txs"), false);
}

QByteArray TNFSeSaoPauloHandle::GerarXml(int pedidoNota, const QString& cidade)
{
    const QString lote = GerarTx2(pedidoNota);
    if (lote.isEmpty())
        return {};
    return TNFSeConversor::Converte(lote, TNFSeCidades::fmSaoPaulo, cidade).trimmed();
}
