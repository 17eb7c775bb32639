/*
 * Renders a quote (a TPedidoSaida) as a non-fiscal receipt and sends it to the printer.
 * ReciboNaoFiscal drives one TImpressoraNaoFiscal buffer through three steps in a fixed order.
 * Cabecalho writes the company, quote, seller, dates and client. Itens writes two lines per item
 * and returns the summed quantity, and Totais prints that sum with the quote's stored totals and
 * the company's closing message. ImprimirOrcamentoNaoFiscal checks the printer's config file,
 * reads its port, then builds the bytes for the current time and host and sends them.
 */
#include "pedidosaidahandle.h"

#include "impressoranaofiscal.h"

#include "itempedidosaida.h"
#include "pedidosaida.h"

#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "clientedao.h"
#include "empresa.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "municipio.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QFileInfo>
#include <QSysInfo>

namespace pedidosaidarecibo {

using TImpressora = TImpressoraNaoFiscal;

// Blanks in front up to the width; a longer text is left whole.
QString ADireita(const QString& texto, int largura)
{
    // Example: ADireita("12", 5) gives "   12", while ADireita("123456", 5) returns the text
    // unchanged, so a wide value pushes the following columns to the right.
    return texto.size() >= largura ? texto : QString(largura - texto.size(), QLatin1Char(' ')) + texto;
}

// Amounts on the receipt pass through the ",##0.00" mask, taking the decimal's double value.
QString Valor(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral(",##0.00"), valor.ToDouble());
}

// Street and number, then the complement when there is one.
QString Endereco(const QString& rua, const QString& numero, const QString& complemento)
{
    // With an empty or blank complement the result is just "rua, numero"; with all three parts
    // empty it is ", ".
    QString texto = rua + QStringLiteral(", ") + numero;
    if (!complemento.trimmed().isEmpty())
        texto += QStringLiteral(" - ") + complemento;
    return texto;
}

// The seller's name, looked up by the quote's seller key through TClienteDAO; empty when the key
// is null or the lookup yields no valid value.
QString NomeVendedor(TPedidoSaida& orcamento)
{
    if (orcamento.IsFieldNull(TPedidoNota::fk_vendedororcamento))
        return QString();
    const QVariant nome =
        TClienteDAO::SqlNomeCliFor(orcamento.GetFieldAsLargeInt(TPedidoNota::fk_vendedororcamento)).PrimeiroValor();
    return nome.isValid() ? kxsql::Text(nome) : QString();
}

// Header block. Company data come from the session's company, not from the quote, so the header
// always shows the logged-in company.
void Cabecalho(TImpressora& recibo, TPedidoSaida& orcamento, const QDateTime& impressoEm, const QString& terminal)
{
    constexpr int esquerda = TImpressora::AlinhaEsquerda;
    constexpr int direita = TImpressora::AlinhaDireita;
    constexpr int normal = TImpressora::FonteNormal;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // Shorthand to read a column of the session company as text.
    const auto campo = [empresa](int coluna) { return empresa->GetFieldAsString(coluna); };

    recibo.ImprimeLinhaNaoFiscal(campo(TEmpresa::NomeEmpresa), normal, true, true, true, esquerda);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("IE: ") + campo(TEmpresa::ie) + QStringLiteral(" - CNPJ: ")
                                     + campo(TEmpresa::CNPJ),
                                 normal, false, false, false, esquerda);
    recibo.ImprimeLinhaNaoFiscal(
        Endereco(campo(TEmpresa::endereco), campo(TEmpresa::numero), campo(TEmpresa::complemento)), normal, false,
        false, false, esquerda);
    QString municipio;
    QString uf;
    // Town and state stay empty when the company has no town record, leaving the line as "CEP:
    // <cep> /  - ".
    if (TMunicipio* cidade = empresa->GetMunicipio(); cidade && !cidade->IsEmpty()) {
        municipio = cidade->GetFieldAsString(TMunicipio::Municipio);
        uf = cidade->GetFieldAsString(TMunicipio::Fk_UF);
    }
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("CEP: ") + campo(TEmpresa::cep) + QStringLiteral(" / ") + municipio
                                     + QStringLiteral(" - ") + uf,
                                 normal, false, false, false, esquerda);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Telefone: ") + campo(TEmpresa::telefone), normal, false, false,
                                 false, esquerda);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Terminal: ") + terminal, TImpressora::FonteCondensada, false, false,
                                 false, direita);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Orçamento: ") + orcamento.GetFieldAsString(TPedidoNota::numero)
                                     + QStringLiteral(" - ID: ")
                                     + QString::number(orcamento.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)),
                                 normal, false, false, true, direita);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Vendedor: ") + NomeVendedor(orcamento), normal, false, false, false,
                                 esquerda);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Impresso em: ") + impressoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                 normal, false, false, false, esquerda);
    // Only the date part of the validity is printed; the time is dropped.
    const QDate validade = orcamento.GetFieldAsDateTime(TPedidoSaida::dataValidade).date();
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Válido até: ") + validade.toString(QStringLiteral("dd/MM/yyyy")),
                                 normal, false, false, false, esquerda);
    // The FimDeLinha constant is printed as a line of its own, separating the quote data from the
    // client data.
    recibo.ImprimeLinhaNaoFiscal(TImpressora::FimDeLinha, normal, false, false, false, esquerda);

    QString cliente;
    QString documento;
    QString endereco;
    // Without a client record the client line keeps only "Cliente:  - " and the address line is
    // empty; with a client but no address rows, Endereco of empty parts prints ", ".
    if (TCliForGeneric* clifor = orcamento.GetCliFor(); clifor && !clifor->IsEmpty()) {
        cliente = clifor->GetFieldAsString(TCliForGeneric::nome);
        documento = clifor->GetFieldAsString(TCliForGeneric::CPF);
        // Only the current row of the address set is used, whichever row it is on.
        TCliForEndereco* enderecos = clifor->GetEnderecos();
        if (enderecos && !enderecos->IsEmpty())
            endereco = Endereco(enderecos->GetFieldAsString(TCliForEndereco::Endereco),
                                enderecos->GetFieldAsString(TCliForEndereco::Numero),
                                enderecos->GetFieldAsString(TCliForEndereco::Complemento));
        else
            endereco = Endereco(QString(), QString(), QString());
    }
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Cliente: ") + cliente + QStringLiteral(" - ") + documento, normal,
                                 false, false, false, esquerda);
    recibo.ImprimeLinhaNaoFiscal(endereco, normal, false, false, false, esquerda);
    // 32 dashes run straight into the "SEM VALOR FISCAL" mark that closes the header.
    recibo.ImprimeLinhaNaoFiscal(QString(32, QLatin1Char('-')) + QStringLiteral("SEM VALOR FISCAL"), normal, false,
                                 false, false, esquerda);
}

// The items, numbered from 1; answers the sum of their quantities.
TKxDecimal Itens(TImpressora& recibo, TPedidoSaida& orcamento)
{
    constexpr int esquerda = TImpressora::AlinhaEsquerda;
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("* O R Ç A M E N T O *"), TImpressora::FonteExpandida, false, false,
                                 true, TImpressora::AlinhaDireita);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Item Código         Descrição"), TImpressora::FonteCondensada, false,
                                 false, false, esquerda);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("   Qtd.   Vlr Unit  Vlr Total     Desc     Total"),
                                 TImpressora::FonteNormal, false, false, false, esquerda);
    // Default-constructed sum; each item's quantity is added to it in the loop.
    TKxDecimal volumes;
    TItemPedidoSaida* itens = orcamento.GetItems();
    // The bookmark keeps the items' current row: the walk moves the cursor, and PopBookmark at the
    // end puts it back for other code reading the items.
    itens->PushBookmark();
    int numero = 0;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        ++numero;
        const TKxDecimal quantidade = itens->GetFieldAsDecimal(TItemPedidoNota::quantidade);
        const TKxDecimal unitario = itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario);
        // Discount per unit from the item's percentage, kept to five decimals. Example: 10% of
        // 25.00 is 2.50000, and with quantity 4 the discount column shows 10.00.
        const TKxDecimal descontoUnitario =
            (itens->GetFieldAsDecimal(TItemPedidoNota::percDesconto) / TKxDecimal::FromInt(100) * unitario).Rescaled(5);
        volumes += quantidade;
        // The item number is padded to three digits (7 gives "007") and the product code is
        // left-justified to 13 columns, so the descriptions line up.
        recibo.ImprimeLinhaNaoFiscal(QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')) + QStringLiteral("  ")
                                         + itens->GetFieldAsString(TItemPedidoNota::fk_produto).leftJustified(13)
                                         + QStringLiteral("  ")
                                         + itens->GetFieldAsString(TItemPedidoNota::descricaoRed),
                                     TImpressora::FonteCondensada, false, false, false, esquerda);
        // Widths 7, 9, 9, 7 and 8 follow the heading above: quantity x unit = gross - discount =
        // net. Gross and net are the item's stored totals; only the discount is computed here.
        recibo.ImprimeLinhaNaoFiscal(
            ADireita(FormatByMask(QStringLiteral("0.00"), quantidade.ToDouble()), 7) + QStringLiteral(" x")
                + ADireita(Valor(unitario), 9) + QStringLiteral(" =")
                + ADireita(Valor(itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto)), 9) + QStringLiteral(" -")
                + ADireita(Valor(quantidade * descontoUnitario), 7) + QStringLiteral(" =")
                + ADireita(Valor(itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido)), 8),
            TImpressora::FonteNormal, false, false, false, esquerda);
    }
    itens->PopBookmark();
    return volumes;
}

// Totals block. Apart from the volumes passed in from Itens, every figure is read from the quote's
// stored totals and none is recomputed from the items.
void Totais(TImpressora& recibo, TPedidoSaida& orcamento, const TKxDecimal& volumes)
{
    constexpr int direita = TImpressora::AlinhaDireita;
    constexpr int normal = TImpressora::FonteNormal;
    recibo.ImprimeLinhaNaoFiscal(TImpressora::FimDeLinha, normal, false, false, false, direita);
    // The mask "000" pads the summed quantity to at least three digits, so 5 volumes prints as
    // 005.
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Total de Volumes: ")
                                     + FormatByMask(QStringLiteral("000"), volumes.ToDouble()),
                                 TImpressora::FonteExpandida, false, true, true, TImpressora::AlinhaEsquerda);
    recibo.ImprimeLinhaNaoFiscal(TImpressora::FimDeLinha, normal, false, false, false, direita);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Total: ") + Valor(orcamento.GetFieldAsDecimal(TPedidoNota::totalProduto)),
                                 normal, false, false, false, direita);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Desconto Itens: ")
                                     + Valor(orcamento.GetFieldAsDecimal(TPedidoNota::totalDescontoItem)),
                                 normal, false, false, false, direita);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Desconto Orçamento: ") + Valor(orcamento.GetValorDesconto()), normal,
                                 false, false, false, direita);
    recibo.ImprimeLinhaNaoFiscal(QStringLiteral("Total: ") + Valor(orcamento.GetFieldAsDecimal(TPedidoNota::totalGeral)),
                                 TImpressora::FonteExpandida, false, false, true, direita);
    recibo.ImprimeLinhaNaoFiscal(TImpressora::FimDeLinha, normal, false, false, false, direita);
    // The closing message is the session company's mensagempdv preference, printed centered.
    const QString mensagem = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(
        TPrefComercial::mensagempdv);
    recibo.ImprimeLinhaNaoFiscal(mensagem, normal, false, true, false, TImpressora::AlinhaCentro);
}

} // namespace pedidosaidarecibo

// The three steps must run in this order because each appends to the same buffer; the quantity sum
// from Itens is the only value handed between them.
QByteArray TPedidoSaidaHandle::ReciboNaoFiscal(TPedidoSaida& orcamento, const QDateTime& impressoEm,
                                               const QString& terminal)
{
    using namespace pedidosaidarecibo;
    TImpressoraNaoFiscal recibo;
    Cabecalho(recibo, orcamento, impressoEm, terminal);
    const TKxDecimal volumes = Itens(recibo, orcamento);
    Totais(recibo, orcamento, volumes);
    // Finaliza is called before Bytes so the returned data are those of the finished receipt.
    recibo.Finaliza();
    return recibo.Bytes();
}

void TPedidoSaidaHandle::ImprimirOrcamentoNaoFiscal(TPedidoSaida& orcamento)
{
    // Nothing is printed without the printer config file: the user sees its absolute path in an
    // error box, and nothing is built or sent.
    const QString arquivo = TImpressoraNaoFiscal::ArquivoConfig();
    if (!QFileInfo::exists(arquivo)) {
        CaixaMensagem(QStringLiteral("Arquivo [") + QFileInfo(arquivo).absoluteFilePath() + QStringLiteral("] não localizado!"),
                      QStringLiteral("Erro!"), MB_ICONHAND, MB_OK);
        return;
    }
    // The port is read from that file; the receipt is stamped with the current time and with this
    // machine's host name as the terminal.
    const QString porta = TImpressoraNaoFiscal::PortaConfigurada(arquivo);
    const QByteArray bytes =
        ReciboNaoFiscal(orcamento, QDateTime::currentDateTime(), QSysInfo::machineHostName());
    TImpressoraNaoFiscal::Envia(bytes, porta);
}
