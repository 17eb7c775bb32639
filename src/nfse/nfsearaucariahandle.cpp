/*
 * Builds the Araucária RPS batch of one service note as key=value lines and turns it into the
 * city's XML. GerarTx2 reads the note through TDados and writes a header group between INCLUIR and
 * SALVAR and a single service item between incluirlista and salvarlista. It then saves the lines
 * with GravaLote and returns the path. GerarXml passes that path to TNFSeConversor in the
 * Araucária layout.
 */
#include "nfsearaucariahandle.h"

#include "nfseabrasfdao.h"
#include "nfsecidades.h"
#include "nfseconversor.h"

#include "empresa.h"
#include "kxrounding.h"

QString TNFSeAraucariaHandle::FormataValor(double valor)
{
    return FormatByMask(QStringLiteral("#,##0.00"), valor);
}

QString TNFSeAraucariaHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    if (d.Vazio())
        return {};
    // PIS, COFINS and CSLL carry their values only when the note has a retained tax, else 0,00; IR
    // and INSS below are written from the note either way.
    const bool retidos = PossuiImpostoRetido(pedidoNota);
    const auto federal = [&](const char* coluna) {
        return retidos ? FormataValor(d.Valor(coluna)) : QStringLiteral("0,00");
    };
    const QString fone = TNFSeAbrasfDao::GetFoneCliente(d.Texto("Pk_cliFor").toInt());
    QStringList l;
    // The empty strings are blank lines between groups, and the batch leaves the number empty. The
    // service total fills valor_total and valor_rps alike, with no discount.
    l << QStringLiteral("formato=tx2") << QString() << QStringLiteral("INCLUIR") << QStringLiteral("numero=")
      << QStringLiteral("situacao=1") << QStringLiteral("valor_total=") + FormataValor(d.Valor("TotalServico"))
      << QStringLiteral("valor_desconto=0,00") << QStringLiteral("valor_ir=") + FormataValor(d.Valor("VlrIr"))
      << QStringLiteral("valor_inss=") + FormataValor(d.Valor("VlrInss"))
      << QStringLiteral("valor_contribuicao_social=") + federal("VlrCsll")
      << QStringLiteral("valor_rps=") + FormataValor(d.Valor("TotalServico"))
      << QStringLiteral("valor_pis=") + federal("VlrPis") << QStringLiteral("valor_cofins=") + federal("VlrCofins")
      << QStringLiteral("observacao=") << QStringLiteral("cpfcnpj_prestador=") + EmpresaCampo(TEmpresa::CNPJ)
      << QStringLiteral("cidade_prestador=7435");
    // The taker's name fills both the name and the trade-name keys. Free texts go through
    // TrataTexto, while CPF/CNPJ, e-mail and house number go as read. City and CEP lose their
    // hyphens.
    l << QStringLiteral("tipo_tomador=") + d.Texto("TipoPessoa") << QStringLiteral("cpfcnpj_tomador=") + d.Texto("Cpf")
      << QStringLiteral("ie_tomador=") << QStringLiteral("nome_razao_social_tomador=") + TrataTexto(d.Texto("Nome"))
      << QStringLiteral("sobrenome_nome_fantasia_tomador=") + TrataTexto(d.Texto("Nome"))
      << QStringLiteral("logradouro_tomador=") + TrataTexto(d.Texto("EndCli"))
      << QStringLiteral("email_tomador=") + d.Texto("email")
      << QStringLiteral("numero_residencia_tomador=") + d.Texto("EndCliNum")
      << QStringLiteral("complemento_tomador=") + TrataTexto(d.Texto("EndCliComp"))
      << QStringLiteral("ponto_referencia_tomador=")
      << QStringLiteral("bairro_tomador=") + TrataTexto(d.Texto("EndCliBairro"))
      << QStringLiteral("cidade_tomador=") + SemTraco(d.Texto("CODIBGE"))
      << QStringLiteral("cep_tomador=") + SemTraco(d.Texto("EndCliCep"))
      << QStringLiteral("ddd_fone_comercial_tomador=") + fone.left(2) << QStringLiteral("fone_comercial_tomador=") + fone
      << QStringLiteral("SALVAR") << QString();
    // The item's text is the note's treated discriminação followed by GetTitulos' text as it
    // comes.
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacao(pedidoNota, discriminacao);
    // One item carries the whole note: taxed in the provider's city, at the first item's ISS rate,
    // for the full service total, with no deduction or retained ISS.
    l << QStringLiteral("incluirlista") << QStringLiteral("tributa_municipio_prestador=S")
      << QStringLiteral("codigo_local_prestacao_servico=7435") << QStringLiteral("unidade_codigo=")
      << QStringLiteral("unidade_quantidade=") << QStringLiteral("unidade_valor_unitario=")
      << QStringLiteral("codigo_item_lista_servico=") + EmpresaCampo(TEmpresa::CodigoAtividadePrefeitura)
      << QStringLiteral("descritivo=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota)
      << QStringLiteral("aliquota_item_lista_servico=") + FormataValor(TNFSeAbrasfDao::GetAliqIss(pedidoNota))
      << QStringLiteral("situacao_tributaria=00") << QStringLiteral("valor_tributavel=") + FormataValor(d.Valor("TotalServico"))
      << QStringLiteral("valor_deducao=0,00") << QStringLiteral("valor_issrf=0,00") << QStringLiteral("salvarlista");
    return GravaLote(l, false, NomeCnpjSerieNumero(d), false);
}

QByteArray TNFSeAraucariaHandle::GerarXml(int pedidoNota, bool homologacao)
{
    const QString lote = GerarTx2(pedidoNota);
    // Without RPS data there is no batch path, so the conversion is not attempted.
    if (lote.isEmpty())
        return {};
    // The last two arguments are true and the homologation flag, which the header ties to marking
    // the XML as a test.
    return TNFSeConversor::Converte(lote, TNFSeCidades::fmAraucaria, QStringLiteral("Araucária"), true, homologacao);
}
