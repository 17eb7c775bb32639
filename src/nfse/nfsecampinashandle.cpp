/*
 * Builds the Campinas RPS batch of one service note as key=value lines: a lote header, one RPS
 * block and one service block, saved by GravaLote under the note's number with a .tx2 name. The
 * values written here must pass TNFSeCampinasLote's checks: NumeroRPS must be digits only, the
 * taker's city must be a non-zero code, and the service needs a short description. GerarXml
 * converts the saved batch into the city's lote XML.
 */
#include "nfsecampinashandle.h"

#include "nfseabrasfdao.h"
#include "nfsecidades.h"
#include "nfseconversor.h"

#include "empresa.h"

QString TNFSeCampinasHandle::GerarTx2(int pedidoNota)
{
    const TDados d(pedidoNota);
    // Per the header, a note without RPS data ends in an error here rather than in an empty path.
    if (d.Vazio())
        ErroNotaSemDados(d);
    // The issue date alone bounds the lote, as both its start and end, since the lote carries one
    // RPS.
    const QString data = d.Data("DataEmissao").toString(QStringLiteral("yyyy-MM-dd"));
    QStringList l;
    // Amounts use a decimal point here, e.g. "0.00", and the lote sends transacao=false rather
    // than the converter's default of true.
    l << QStringLiteral("formato=tx2") << QString() << QStringLiteral("INCLUIR") << QStringLiteral("IdLote=L1")
      << QStringLiteral("CodCidade=6291") << QStringLiteral("CPFCNPJRemetente=") + EmpresaCampo(TEmpresa::CNPJ)
      << QStringLiteral("RazaoSocialRemetente=") + EmpresaCampo(TEmpresa::NomeEmpresa) << QStringLiteral("transacao=false")
      << QStringLiteral("dtInicio=") + data << QStringLiteral("dtFim=") + data << QStringLiteral("QtdRPS=1")
      << QStringLiteral("ValorTotalServicos=") + Dinheiro(d.Valor("TotalServico")) << QStringLiteral("ValorTotalDeducoes=0.00")
      << QStringLiteral("Versao=1") << QStringLiteral("MetodoEnvio=WS") << QStringLiteral("SALVAR") << QString();
    // DataEmissaoRPS's first 10 characters are later read as an ISO date for the signature.
    // NumeroRPS must be at most 12 digits with no other characters.
    l << QStringLiteral("INCLUIRRPS") << QStringLiteral("IdRPS=R1")
      << QStringLiteral("InscricaoMunicipalPrestador=") + EmpresaCampo(TEmpresa::ccm)
      << QStringLiteral("RazaoSocialPrestador=") + EmpresaCampo(TEmpresa::NomeEmpresa) << QStringLiteral("TipoRPS=RPS")
      << QStringLiteral("SerieRPS=NF") << QStringLiteral("NumeroRPS=") + d.Texto("Numero")
      << QStringLiteral("DataEmissaoRPS=") + DataHora(d.Data("DataEmissao")) << QStringLiteral("SituacaoRPS=N")
      << QStringLiteral("SeriePrestacao=99");
    // CidadeTomador is CodIr zero-padded and cut to 7 characters, e.g. "6291" -> "0006291". The
    // lote refuses a code whose digits are none or all zero.
    l << QStringLiteral("InscricaoMunicipalTomador=") + d.Texto("CcmCli") << QStringLiteral("CPFCNPJTomador=") + d.Texto("Cpf")
      << QStringLiteral("RazaoSocialTomador=") + TrataTexto(d.Texto("Nome")) << QStringLiteral("TipoLogradouroTomador=RUA")
      << QStringLiteral("LogradouroTomador=") + TrataTexto(d.Texto("EndCli"))
      << QStringLiteral("NumeroEnderecoTomador=") + d.Texto("EndCliNum") << QStringLiteral("TipoBairroTomador=Bairro")
      << QStringLiteral("BairroTomador=") + TrataTexto(d.Texto("EndCliBairro"))
      << QStringLiteral("CidadeTomador=") + d.Texto("CodIr").rightJustified(7, QLatin1Char('0'), true).left(7)
      << QStringLiteral("CidadeTomadorDescricao=") + d.Texto("CidCli")
      << QStringLiteral("CEPTomador=") + SemTraco(d.Texto("EndCliCep")) << QStringLiteral("EmailTomador=") + d.Texto("email");
    // TipoRecolhimento R marks a retained ISS. In the signature string an A becomes "N" and any
    // other value "S".
    l << QStringLiteral("CodigoAtividade=") + GetItemListaServico(pedidoNota)
      << QStringLiteral("AliquotaAtividade=") + Taxa(TNFSeAbrasfDao::GetAliqIss(pedidoNota))
      << (d.Valor("VlrIssRetido") > 0 ? QStringLiteral("TipoRecolhimento=R") : QStringLiteral("TipoRecolhimento=A"))
      << QStringLiteral("MunicipioPrestacao=0006291") << QStringLiteral("MunicipioPrestacaoDescricao=CAMPINAS")
      << QStringLiteral("Operacao=A") << QStringLiteral("Tributacao=T");
    // PIS, COFINS and CSLL carry values only with a retained tax, else 0.00; INSS and IR are
    // always taken from the note.
    const bool retidos = PossuiImpostoRetido(pedidoNota);
    const auto federal = [&](const char* coluna) {
        return retidos ? DinheiroArredondado(d.Valor(coluna)) : QStringLiteral("0.00");
    };
    l << QStringLiteral("ValorPIS=") + federal("VlrPis") << QStringLiteral("ValorCOFINS=") + federal("VlrCofins")
      << QStringLiteral("ValorCSLL=") + federal("VlrCsll") << QStringLiteral("ValorINSS=") + DinheiroArredondado(d.Valor("VlrInss"))
      << QStringLiteral("ValorIR=") + DinheiroArredondado(d.Valor("VlrIr")) << QStringLiteral("AliquotaPIS=0.00")
      << QStringLiteral("AliquotaCOFINS=0.00") << QStringLiteral("AliquotaINSS=0.00") << QStringLiteral("AliquotaIR=0.00")
      << QStringLiteral("AliquotaCSLL=0.00");
    QString discriminacao;
    TNFSeAbrasfDao::GetDiscriminacaoBruto(pedidoNota, discriminacao);
    l << QStringLiteral("DescricaoRPS=") + TrataTexto(discriminacao) + GetTitulos(pedidoNota);
    const QString fone = TNFSeAbrasfDao::GetFoneCliente(d.Texto("Pk_cliFor").toInt());
    // The taker's phone gives its first two characters as the DDD and up to ten after them as the
    // number. The lote empties a DDD past 3 digits or a number past 8.
    l << QStringLiteral("DDDPrestador=19") << QStringLiteral("TelefonePrestador=") + EmpresaCampo(TEmpresa::telefone)
      << QStringLiteral("DDDTomador=") + fone.left(2) << QStringLiteral("TelefoneTomador=") + fone.mid(2, 10);
    QString reduzida;
    TNFSeAbrasfDao::GetDescricaoReduzida(pedidoNota, reduzida);
    // There is a single item of quantity 1 whose unit and total values are both the note's service
    // total. Its text is the short description, which the lote refuses when empty.
    l << QStringLiteral("SALVARRPS") << QStringLiteral("INCLUIRSERVICO") << QStringLiteral("DiscriminacaoServico=") + reduzida
      << QStringLiteral("Quantidade=1") << QStringLiteral("ValorUnitario=") + Dinheiro(d.Valor("TotalServico"))
      << QStringLiteral("ValorTotal=") + Dinheiro(d.Valor("TotalServico")) << QStringLiteral("SALVARSERVICO");
    return GravaLote(l, true, NomeSeguro(d.Texto("Numero")) + QStringLiteral(".tx2"), true);
}

QByteArray TNFSeCampinasHandle::GerarXml(int pedidoNota)
{
    // Converts the saved batch in the Campinas model and trims surrounding whitespace off the XML.
    return TNFSeConversor::Converte(GerarTx2(pedidoNota), TNFSeCidades::fmCampinas, QStringLiteral("Campinas")).trimmed();
}
