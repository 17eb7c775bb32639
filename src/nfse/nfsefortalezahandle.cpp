#include "nfsefortalezahandle.h"

#include "nfseabrasfdao.h"
#include "nfsedataset.h"

#include "empresa.h"
#include "kxmessagesink.h"

#include <QXmlStreamReader>

const QString TNFSeFortalezaHandle::MsgNotaNaoEncontrada =
    QStringLiteral("Nota não encontrada. Verifique Endereço de Faturamento e/ou Operação da Nota.");

QByteArray TNFSeFortalezaHandle::GerarXml(TNFSeDataSet& ds, int pedidoNota)
{
    ds.Prepara();
    const TDados d(pedidoNota);
    if (d.Vazio()) {
        Mensagem(MsgNotaNaoEncontrada, 0);
        return {};
    }
    const auto campo = [&ds](const char* nome, const QString& valor) { ds.SetCampo(QString::fromLatin1(nome), valor); };
    ds.Incluir();
    campo("IdLote", QStringLiteral("L1"));
    campo("NumeroLote", QString::number(ProximoLote(QStringLiteral("LOTENFSE"))));
    campo("Cnpj", EmpresaCampo(TEmpresa::CNPJ));
    campo("InscricaoMunicipal", EmpresaCampo(TEmpresa::ccm));
    campo("QuantidadeRps", QStringLiteral("1"));
    ds.IncluirParte(QStringLiteral("RPS"));
    campo("IdRps", QStringLiteral("R") + d.Texto("Numero"));
    campo("NumeroRps", d.Texto("Numero"));
    campo("SerieRps", d.Texto("fk_serienota"));
    campo("TipoRps", QStringLiteral("1"));
    campo("DataEmissao", DataHora(d.Data("DataEmissao")));
    campo("NaturezaOperacao", QStringLiteral("1"));
    campo("RegimeEspecialTributacao", QStringLiteral("1"));
    campo("OptanteSimplesNacional", EmpresaSimples() ? QStringLiteral("1") : QStringLiteral("2"));
    campo("IncentivadorCultural", QStringLiteral("2"));
    campo("Status", QStringLiteral("1"));
    const bool retidos = PossuiImpostoRetido(pedidoNota);
    campo("ValorPis", retidos ? Dinheiro(d.Valor("VlrPis")) : QStringLiteral("0.00"));
    campo("ValorCofins", retidos ? Dinheiro(d.Valor("VlrCofins")) : QStringLiteral("0.00"));
    campo("ValorCsll", retidos ? Dinheiro(d.Valor("VlrCsll")) : QStringLiteral("0.00"));
    campo("ValorInss", Dinheiro(d.Valor("VlrInss")));
    campo("ValorIr", Dinheiro(d.Valor("VlrIr")));
    if (d.Valor("VlrIssRetido") > 0) {
        campo("IssRetido", QStringLiteral("1"));
        campo("ValorIssRetido", DinheiroArredondado(d.Valor("VlrIssRetido")));
        campo("ValorServicos", Dinheiro(d.Valor("TotalServico")));
    } else {
        campo("IssRetido", QStringLiteral("2"));
        campo("ValorServicos", Dinheiro(d.Valor("TotalServico")));
        campo("ValorIss", EmpresaSimples() ? QStringLiteral("0.00") : Dinheiro(d.Valor("VlrISS")));
    }
    campo("OutrasRetencoes", QStringLiteral("0.00"));
    campo("BaseCalculo", Dinheiro(d.Valor("TotalServico")));
    campo("ValorLiquidoNfse", Dinheiro(Arredonda(d.Valor("TotalServico") - d.Valor("VlrIssRetido"))));
    campo("DescontoCondicionado", QStringLiteral("0"));
    campo("ItemListaServico", GetItemListaServico(pedidoNota));
    campo("CodigoTributacaoMunicipio", GetCodTribMunicipio(pedidoNota));
    campo("Aliquota", Taxa(AliqIssCidade() / 100.0));
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacao(pedidoNota, discriminacao);
    campo("Discriminacao", TrataTexto(discriminacao));
    campo("CodigoMunicipio", QStringLiteral("2304400"));
    campo("CnpjPrestador", EmpresaCampo(TEmpresa::CNPJ));
    campo("InscricaoMunicipalPrestador", EmpresaCampo(TEmpresa::ccm));
    if (d.Texto("TipoPessoa").trimmed() == QStringLiteral("F"))
        campo("CpfTomador", d.Texto("Cpf"));
    else
        campo("CnpjTomador", d.Texto("Cpf"));
    campo("InscricaoMunicipalTomador", d.Texto("ccm"));
    campo("RazaoSocialTomador", TrataTexto(d.Texto("Nome")));
    campo("EnderecoTomador", TrataTexto(d.Texto("EndCli")));
    campo("ComplementoTomador", TrataTexto(d.Texto("EndCliComp")));
    campo("BairroTomador", TrataTexto(d.Texto("EndCliBairro")));
    campo("NumeroTomador", d.Texto("EndCliNum"));
    campo("CodigoMunicipioTomador", SemTraco(d.Texto("CODIBGE")));
    campo("CepTomador", SemTraco(d.Texto("EndCliCep")));
    campo("UfTomador", d.Texto("EndCliUF"));
    campo("TelefoneTomador", TNFSeAbrasfDao::GetFoneCliente(d.Texto("Pk_cliFor").toInt()));
    campo("EmailTomador", PrimeiroEmail(d.Texto("email")));
    ds.SalvarParte(QStringLiteral("RPS"));
    ds.Salvar();
    return ds.LoteXml();
}

namespace {

QString PrimeiroElemento(const QByteArray& xml, const QString& nomeLocal)
{
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == nomeLocal) {
            const QString texto = leitor.readElementText(QXmlStreamReader::IncludeChildElements);
            return leitor.hasError() ? QString() : texto.trimmed();
        }
    }
    return {};
}

} // namespace

QString TNFSeFortalezaHandle::ExtraiNumeroNFSe(const QByteArray& resposta)
{
    return PrimeiroElemento(resposta, QStringLiteral("Numero"));
}

QString TNFSeFortalezaHandle::ExtraiMensagem(const QByteArray& resposta)
{
    return PrimeiroElemento(resposta, QStringLiteral("Mensagem"));
}
