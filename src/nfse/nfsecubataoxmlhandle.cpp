#include "nfsecubataoxmlhandle.h"

#include "nfeeletronicadao.h"
#include "nfseabrasfdao.h"
#include "nfsecidades.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

int TNFSeCubataoXmlHandle::NaturezaOperacao(double issRetido)
{
    if (issRetido > 0)
        return 512;
    return issRetido == 0 ? 511 : 0;
}

QString TNFSeCubataoXmlHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        return {};
    const double total = d.Valor("TotalServico");
    if (total == 0)
        throw EKxError(QStringLiteral("-A nota %1 não tem valor de serviços: a alíquota do ISS não pode ser calculada.")
                           .arg(d.Texto("Numero").trimmed()));
    QStringList l;
    l << QStringLiteral("formato=tx2") << QString() << QStringLiteral("INCLUIRRPS") << QString()
      << QStringLiteral("NumeroRt=") + d.Texto("Numero") << QStringLiteral("CodigoSerieRt=") + d.Texto("serie")
      << QStringLiteral("DataEmissaoRt=") + d.Data("DataEmissao").toString(QStringLiteral("dd/MM/yyyy"))
      << QStringLiteral("CodNaturezaOperacao=") + QString::number(NaturezaOperacao(d.Valor("VlrIssRetido")))
      << QStringLiteral("CodigoCidade=") + IbgeCidade() << QStringLiteral("InscricaoMunicipalEmissor=") + EmpresaCampo(TEmpresa::ccm)
      << QStringLiteral("DataEmissao=") + DataHora(d.Data("DataEmissao"));
    l << QStringLiteral("CpfCnpjTomador=") + d.Texto("Cpf") << QStringLiteral("InscricaoMunicipalTomador=") + d.Texto("CcmCli")
      << QStringLiteral("RazaoTomador=") + TrataTexto(d.Texto("Nome"))
      << QStringLiteral("NomeFantasiaTomador=") + TrataTexto(d.Texto("NomeResumido"))
      << QStringLiteral("EnderecoTomador=") + TrataTexto(d.Texto("EndCli"))
      << QStringLiteral("NumeroEnderecoTomador=") + d.Texto("EndCliNum")
      << QStringLiteral("BairroTomador=") + TrataTexto(d.Texto("EndCliBairro")) << QStringLiteral("CidadeTomador=") + d.Texto("CidCli")
      << QStringLiteral("EstadoTomador=") + d.Texto("EndCliUF") << QStringLiteral("CepTomador=") + SemTraco(d.Texto("EndCliCep"))
      << QStringLiteral("FoneTomador=") + TNFSeAbrasfDao::GetFoneCliente(d.Texto("Pk_cliFor").toInt())
      << QStringLiteral("EmailTomador=") + d.Texto("email") << QStringLiteral("tppessoa=") + d.Texto("TipoPessoa");
    const bool retidos = PossuiImpostoRetido(pedidoNota);
    const auto federal = [&](const char* coluna) { return retidos ? Dinheiro(d.Valor(coluna)) : QStringLiteral("0.00"); };
    l << QStringLiteral("Pis=") + federal("VlrPis") << QStringLiteral("Cofins=") + federal("VlrCofins")
      << QStringLiteral("Csll=") + federal("VlrCsll") << QStringLiteral("Inss=") + Dinheiro(d.Valor("VlrInss"))
      << QStringLiteral("Irrf=") + Dinheiro(d.Valor("VlrIr")) << QStringLiteral("TributadoNoMunicipio=1")
      << QStringLiteral("SALVARRPS");
    const auto titulos = TNFEEletronicaDAO::SqlTitulosNota(pedidoNota).CriaQuery();
    titulos->Open();
    for (titulos->First(); !titulos->Eof(); titulos->Next()) {
        l << QStringLiteral("INCLUIRFATURA")
          << QStringLiteral("NumFatura=") + titulos->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed()
          << QStringLiteral("VencimentoFatura=") +
                 titulos->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate().toString(QStringLiteral("dd/MM/yyyy"))
          << QStringLiteral("ValorFatura=") + Dinheiro(titulos->FieldByName(QStringLiteral("VALORPARCELA"))->AsFloat())
          << QStringLiteral("SALVARFATURA");
    }
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacao(pedidoNota, discriminacao);
    const double imposto = d.Valor("VlrIssRetido") > 0 ? d.Valor("VlrIssRetido") : d.Valor("VlrISS");
    l << QString() << QStringLiteral("INCLUIRSERVICO") << QStringLiteral("Quantidade=1.0")
      << QStringLiteral("Descricao=") + TrataTexto(discriminacao)
      << QStringLiteral("CodAtividade=") + EmpresaCampo(TEmpresa::CodigoAtividadePrefeitura)
      << QStringLiteral("ValorUnitario=") + Dinheiro(total)
      << QStringLiteral("Aliquota=") + Taxa(Arredonda(imposto / total * 100.0))
      << (d.Valor("VlrIssRetido") > 0 ? QStringLiteral("ImpostoRetido=True") : QStringLiteral("ImpostoRetido=False"))
      << QString() << QStringLiteral("SALVARSERVICO") << QString();
    return GravaLote(l, false, NomeCnpjSerieNumero(d), false);
}

QByteArray TNFSeCubataoXmlHandle::GerarXml(int pedidoNota)
{
    const QString lote = GerarTx2(pedidoNota);
    if (lote.isEmpty())
        return {};
    return TNFSeConversor::Converte(lote, TNFSeCidades::fmCubatao, QStringLiteral("Cubatão"));
}
