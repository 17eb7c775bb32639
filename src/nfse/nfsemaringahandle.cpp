#include "nfsemaringahandle.h"

#include "nfseabrasfdao.h"
#include "nfsecidades.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxexception.h"

QString TNFSeMaringaHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        return {};
    const double total = d.Valor("TotalServico");
    if (total == 0)
        throw EKxError(QStringLiteral("-A nota %1 não tem valor de serviços: as alíquotas não podem ser calculadas.")
                           .arg(d.Texto("Numero").trimmed()));
    const auto taxa = [total](double valor) { return Taxa(Arredonda(valor / total * 100.0)); };
    QStringList l;
    l << QStringLiteral("formato=tx2") << QStringLiteral("padrao=TecnoNFSe") << QStringLiteral("NomeCidade=Maringa") << QString()
      << QStringLiteral("INCLUIR")
      << QStringLiteral("NumeroLote=") + QString::number(ProximoLote(QStringLiteral("LOTENFSEMARINGA")))
      << QStringLiteral("CPFCNPJRemetente=") + EmpresaCampo(TEmpresa::CNPJ)
      << QStringLiteral("InscricaoMunicipalRemetente=") + EmpresaCampo(TEmpresa::ccm)
      << QStringLiteral("ValorTotalServicos=") + Dinheiro(total) << QStringLiteral("ValorTotalBaseCalculo=") + Dinheiro(total)
      << QStringLiteral("ValorTotalIssRetido=") + Dinheiro(d.Valor("VlrIssRetido")) << QStringLiteral("SALVAR") << QString();
    const QString recibo = d.Texto("NumeroRecibo").trimmed();
    l << QStringLiteral("INCLUIRRPS") << QStringLiteral("SituacaoNota=1") << QStringLiteral("SerieRps=") + d.Texto("serie")
      << QStringLiteral("TipoRps=1") << QStringLiteral("NumeroRps=") + (recibo.isEmpty() ? d.Texto("Numero") : recibo)
      << QStringLiteral("DataEmissao=") + DataHora(d.Data("DataEmissao"))
      << QStringLiteral("Competencia=") + d.Data("DataEmissao").toString(QStringLiteral("yyyy-MM-dd"));
    l << QStringLiteral("CpfCnpjPrestador=") + EmpresaCampo(TEmpresa::CNPJ)
      << QStringLiteral("InscricaoMunicipalPrestador=") + EmpresaCampo(TEmpresa::ccm)
      << QStringLiteral("RazaoSocialPrestador=") + EmpresaCampo(TEmpresa::NomeEmpresa)
      << QStringLiteral("InscricaoEstadualPrestador=") + EmpresaCampo(TEmpresa::ie)
      << QStringLiteral("EnderecoPrestador=") + EmpresaCampo(TEmpresa::endereco)
      << QStringLiteral("NumeroPrestador=") + EmpresaCampo(TEmpresa::numero)
      << QStringLiteral("ComplementoPrestador=") + EmpresaCampo(TEmpresa::complemento)
      << QStringLiteral("TipoBairroPrestador=BAIRRO") << QStringLiteral("BairroPrestador=") + EmpresaCampo(TEmpresa::bairro)
      << QStringLiteral("CodigoCidadePrestador=") + IbgeCidade() << QStringLiteral("DescricaoCidadePrestador=Maringa")
      << QStringLiteral("TelefonePrestador=") + EmpresaCampo(TEmpresa::telefone)
      << QStringLiteral("CepPrestador=") + EmpresaCampo(TEmpresa::cep) << QString();
    l << (EmpresaSimples() ? QStringLiteral("OptanteSimplesNacional=1") : QStringLiteral("OptanteSimplesNacional=2"))
      << QStringLiteral("IncentivadorCultural=2") << QStringLiteral("RegimeEspecialTributacao=0")
      << QStringLiteral("NaturezaTributacao=0") << QStringLiteral("IncentivoFiscal=2");
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacao(pedidoNota, discriminacao);
    l << QStringLiteral("CodigoItemListaServico=") + EmpresaCampo(TEmpresa::CodigoAtividadePrefeitura)
      << QStringLiteral("CodigoCnae=") + EmpresaCampo(TEmpresa::CNAE)
      << QStringLiteral("DiscriminacaoServico=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota);
    l << QStringLiteral("TipoTributacao=6") << QStringLiteral("ExigibilidadeISS=1") << QStringLiteral("Operacao=A")
      << QStringLiteral("MunicipioIncidencia=4115200") << QStringLiteral("CodigoCidadePrestacao=4115200")
      << QStringLiteral("DescricaoCidadePrestacao=Maringa");
    l << QStringLiteral("CpfCnpjTomador=") + d.Texto("Cpf") << QStringLiteral("InscricaoEstadualTomador=") + d.Texto("IeCli")
      << QStringLiteral("InscricaoMunicipalTomador=") + d.Texto("CcmCli")
      << QStringLiteral("RazaoSocialTomador=") + TrataTexto(d.Texto("Nome"))
      << QStringLiteral("EnderecoTomador=") + TrataTexto(d.Texto("EndCli")) << QStringLiteral("NumeroTomador=") + d.Texto("EndCliNum")
      << QStringLiteral("ComplementoTomador=") + TrataTexto(d.Texto("EndCliComp"))
      << QStringLiteral("BairroTomador=") + TrataTexto(d.Texto("EndCliBairro"))
      << QStringLiteral("CodigoCidadeTomador=") + SemTraco(d.Texto("CODIBGE")) << QStringLiteral("UfTomador=") + d.Texto("EndCliUF")
      << QStringLiteral("CepTomador=") + SemTraco(d.Texto("EndCliCep")) << QStringLiteral("PaisTomador=1058")
      << QStringLiteral("TelefoneTomador=") + TNFSeAbrasfDao::GetFoneCliente(d.Texto("Pk_cliFor").toInt())
      << QStringLiteral("EmailTomador=") + d.Texto("email");
    if (PossuiImpostoRetido(pedidoNota)) {
        l << QStringLiteral("ValorPis=") + Dinheiro(d.Valor("VlrPis")) << QStringLiteral("AliquotaPIS=") + taxa(d.Valor("VlrPis"))
          << QStringLiteral("ValorCofins=") + Dinheiro(d.Valor("VlrCofins"))
          << QStringLiteral("AliquotaCofins=") + taxa(d.Valor("VlrCofins"))
          << QStringLiteral("ValorCsll=") + Dinheiro(d.Valor("VlrCsll")) << QStringLiteral("AliquotaCsll=") + taxa(d.Valor("VlrCsll"))
          << QStringLiteral("ValorInss=") + Dinheiro(d.Valor("VlrInss")) << QStringLiteral("AliquotaInss=") + taxa(d.Valor("VlrInss"))
          << QStringLiteral("ValorIr=") + Dinheiro(d.Valor("VlrIr")) << QStringLiteral("AliquotaIR=") + taxa(d.Valor("VlrIr"));
    } else {
        l << QStringLiteral("ValorPis=0.00") << QStringLiteral("ValorCofins=0.00") << QStringLiteral("ValorCsll=0.00")
          << QStringLiteral("AliquotaPIS=0.00") << QStringLiteral("AliquotaCofins=0.00") << QStringLiteral("AliquotaCsll=0.00")
          << QStringLiteral("AliquotaINSS=0.00") << QStringLiteral("AliquotaIR=0.00");
    }
    const double imposto = d.Valor("VlrIssRetido") > 0 ? d.Valor("VlrIssRetido") : d.Valor("VlrISS");
    l << QStringLiteral("ValorServicos=") + Dinheiro(total);
    FlagIssRetido(l, d);
    l << QStringLiteral("ValorIss=") + Dinheiro(d.Valor("VlrISS")) << QStringLiteral("ValorIssRetido=") + Dinheiro(d.Valor("VlrIssRetido"))
      << QStringLiteral("BaseCalculo=") + Dinheiro(total) << QStringLiteral("AliquotaISS=") + taxa(imposto)
      << QStringLiteral("ValorLiquidoNfse=") + ValorLiquidoSimples(d) << QStringLiteral("SALVARRPS");
    return GravaLote(l, false, NomeCnpjSerieNumero(d), false);
}

QByteArray TNFSeMaringaHandle::GerarXml(int pedidoNota)
{
    const QString lote = GerarTx2(pedidoNota);
    if (lote.isEmpty())
        return {};
    return TNFSeConversor::Converte(lote, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá"));
}
