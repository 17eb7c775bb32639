/*
 * Prints sales orders and quotes as the company's commercial preferences direct. A print type of
 * "M" opens the layout selection dialog and prints an XML layout with the order key. A type of "L"
 * runs a stored report, or shows a report-pack template, through the HooksImpressao generator
 * hooks. Batch printing checks every key, shows the dialog once and prints each order with that
 * same choice. E-mail checks the same preferences and passes the report and the order's data set
 * to a hook. Two queries build the list of orders to print and a filter of orders that contain a
 * given item.
 */
#include "pedidosaidahandle.h"

#include "selecionaimpressaonota.h"
#include "xmllayoutprinterhandle.h"

#include "pedidosaida.h"
#include "pedidosaidadao.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"
#include "kxsql.h"

// Hook table shared by every print call. When its ImprimeLayout entry is set, it replaces the XML
// layout printer. ExibeModelo, ExecutaConsulta and EnviaPorEmail have no fallback: if one is
// empty, Gerador throws.
TPedidoSaidaHandle::THooksImpressao TPedidoSaidaHandle::HooksImpressao;

// Thrown by Gerador when the hook a report path needs is unset.
const QString TPedidoSaidaHandle::MsgGeradorIndisponivel =
    QStringLiteral("-O gerador de relatórios não está disponível nesta instalação.");
// Thrown by Seleciona when the dialog returns false, which stops the caller before anything
// prints.
const QString TPedidoSaidaHandle::MsgImpressaoCancelada = QStringLiteral("-Impressão Cancelada");

namespace pedidosaidaimpressao {

// Group name given to the dialog, so that it offers the order layouts.
const QString kGrupoPedidoVenda = QStringLiteral("PEDIDO_VENDA");

// Reads one column of the session company's commercial preferences, trimmed, so that a stored "M "
// still compares equal to "M".
QString Preferencia(int coluna)
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(coluna).trimmed();
}

QString NomeLayout(const QString& chave)
{
    // An empty key skips the query and leaves the dialog with no preselected layout.
    if (chave.isEmpty())
        return QString();
    const QVariant nome = TSqlComando{QStringLiteral("SELECT NOME FROM LAYOUTSXML WHERE PK_LAYOUTSXML = :LAYOUT"),
                                      {{QStringLiteral("LAYOUT"), chave}}}
                              .PrimeiroValor();
    // A key with no valid NOME value also gives an empty name.
    return nome.isValid() ? kxsql::Text(nome).trimmed() : QString();
}

// GRQUERY.DATA of a stored report: its XML, or a report-pack template's file name.
QString DadosRelatorio(const QString& chave)
{
    const QVariant dados = TSqlComando{QStringLiteral("SELECT DATA FROM GRQUERY WHERE PK_QUERY = :CONSULTA"),
                                       {{QStringLiteral("CONSULTA"), chave}}}
                               .PrimeiroValor();
    return dados.isValid() ? kxsql::Text(dados) : QString();
}

// Returns the hook itself, so callers can test and invoke it in one expression.
template <class F>
const F& Gerador(const F& hook)
{
    if (!hook)
        throw EKxError(TPedidoSaidaHandle::MsgGeradorIndisponivel);
    return hook;
}

// The print dialog over the order layouts; the choice, or "-Impressão Cancelada".
TSelecaoImpressaoNota Seleciona(const QString& layoutPreselecionado)
{
    TSelecaoImpressaoNota selecao;
    selecao.GroupName = kGrupoPedidoVenda;
    selecao.LayoutName = layoutPreselecionado;
    // The issue date comes from the database server's clock, not from the workstation.
    selecao.IssueDate = GetDefaultConnection()->DATETIME().date();
    if (!SelecionaImpressaoNota(selecao))
        throw EKxError(TPedidoSaidaHandle::MsgImpressaoCancelada);
    return selecao;
}

// The order key is the layout's only parameter. The hook, when set, receives the printer name,
// kind and index picked in the dialog; otherwise those three values are copied into the printer
// settings.
void ImprimeLayout(const TSelecaoImpressaoNota& selecao, qint64 pedido)
{
    const QVariantList parametros{pedido};
    if (const auto& hook = TPedidoSaidaHandle::HooksImpressao.ImprimeLayout) {
        hook(selecao.LayoutKey, parametros, selecao.PrinterName, selecao.PrinterKind, selecao.PrinterIndex);
        return;
    }
    TLayoutPrinterSettings opcoes;
    opcoes.PrinterName = selecao.PrinterName;
    opcoes.PrinterKind = selecao.PrinterKind;
    opcoes.PrinterIndex = selecao.PrinterIndex;
    TXMLLayoutPrinterHandle::Imprime(selecao.LayoutKey, parametros, {}, opcoes, false);
}

// A report-generator report runs with the order's number; a report-pack
// template is shown with the order's key and the action ends there.
void ImprimeLaser(const QString& relatorio, TPedidoSaida& pedido)
{
    const QString dados = DadosRelatorio(relatorio);
    // Data without a "<ROOT>" element is handled as a template file name and is shown with the
    // order's primary key, not its number.
    if (!dados.contains(QLatin1String("<ROOT>"))) {
        Gerador(TPedidoSaidaHandle::HooksImpressao.ExibeModelo)(
            dados, QString::number(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)));
        // EKxAbort is thrown even after the template is shown, so no later step of the caller
        // runs.
        throw EKxAbort();
    }
    // The query gets one filter string: for order number 1234, that is "pedidoNota.Numero=1234".
    Gerador(TPedidoSaidaHandle::HooksImpressao.ExecutaConsulta)(
        relatorio, {QStringLiteral("pedidoNota.Numero=") + pedido.GetFieldAsString(TPedidoNota::numero)});
}

void Imprime(TPedidoSaida& pedido, const QString& tipo, const QString& layoutMatricial, const QString& relatorio)
{
    // Any other type, including an empty preference, prints nothing and raises no error.
    if (tipo == QLatin1String("M"))
        ImprimeLayout(Seleciona(NomeLayout(layoutMatricial)), pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    else if (tipo == QLatin1String("L"))
        ImprimeLaser(relatorio, pedido);
}

} // namespace pedidosaidaimpressao

void TPedidoSaidaHandle::ImprimirPedido(TPedidoSaida& pedido)
{
    using namespace pedidosaidaimpressao;
    Imprime(pedido, Preferencia(TPrefComercial::TipoImpressaoPedVenda), Preferencia(TPrefComercial::LayoutMatricPedVenda),
            Preferencia(TPrefComercial::LayoutLaseJatoPedVenda));
}

void TPedidoSaidaHandle::ImprimirOrcamento(TPedidoSaida& orcamento)
{
    using namespace pedidosaidaimpressao;
    // Quotes have no matrix layout preference, so an "M" quote opens the dialog with nothing
    // preselected.
    Imprime(orcamento, Preferencia(TPrefComercial::TipoImpressaoOrcamento), QString(),
            Preferencia(TPrefComercial::LayoutLaseJatoOrcamento));
}

void TPedidoSaidaHandle::ImprimirPedidosEmLote(const QStringList& pedidos)
{
    using namespace pedidosaidaimpressao;
    if (pedidos.isEmpty()) {
        KxShowMessage(QStringLiteral("Nenhum Pedido Selecionado."));
        return;
    }
    QVector<qint64> chaves;
    // Every key is parsed before the dialog opens, so a single bad entry such as "12a" stops the
    // batch before anything prints.
    for (const QString& texto : pedidos) {
        bool ok = false;
        const qint64 chave = texto.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Pedido inválido na lista de impressão: \"%1\".").arg(texto));
        chaves << chave;
    }
    // The company's order layout comes chosen; the dialog still offers the others.
    const TSelecaoImpressaoNota selecao = Seleciona(NomeLayout(Preferencia(TPrefComercial::LayoutMatricPedVenda)));
    // Every order prints with the same dialog choice. If one print throws, the orders already
    // printed stay printed and the closing message is not shown.
    for (const qint64 chave : chaves)
        ImprimeLayout(selecao, chave);
    KxShowMessage(QStringLiteral("Pedidos Impressos"));
}

void TPedidoSaidaHandle::EnviarPedidoPorEmail(TPedidoSaida& pedido)
{
    using namespace pedidosaidaimpressao;
    // Document type "5" counts as a quote and selects the quote preferences; any other type uses
    // the order preferences.
    const bool orcamento = pedido.GetFieldAsString(TPedidoNota::tipoDocumento).trimmed() == QLatin1String("5");
    const QString tipo =
        Preferencia(orcamento ? TPrefComercial::TipoImpressaoOrcamento : TPrefComercial::TipoImpressaoPedVenda);
    const QString relatorio =
        Preferencia(orcamento ? TPrefComercial::LayoutLaseJatoOrcamento : TPrefComercial::LayoutLaseJatoPedVenda);
    // E-mail supports only the report path ("L"); a matrix or empty type just shows a message.
    if (tipo != QLatin1String("L")) {
        KxShowMessage(orcamento
                          ? QStringLiteral("Tipo de Impressão do Orçamento inválido, Verifique as Configurações.")
                          : QStringLiteral("Tipo de Impressão do Pedido de Compra inválido, Verifique as Configurações."));
        return;
    }
    if (relatorio.isEmpty()) {
        KxShowMessage(QStringLiteral("Relatório não definido nas Configurações."));
        return;
    }
    Gerador(HooksImpressao.EnviaPorEmail)(relatorio, pedido.GetInternalDataSet());
}

// parametros must supply DataI and DataF, and also CliI and CliF when porCliente is set. The
// caller owns the returned data set, which is already open.
std::unique_ptr<TKxDataSet> TPedidoSaidaHandle::ConsultaPedidosParaImpressao(TKxDataSet* parametros, bool porCliente,
                                                                             int ordem)
{
    TSqlComando comando = TPedidoSaidaDAO::SqlListaPedidos(0, 0, parametros->FieldByName(QStringLiteral("DataI"))->AsDate(),
                                                           parametros->FieldByName(QStringLiteral("DataF"))->AsDate(),
                                                           ordem);
    if (porCliente) {
        // The list's statement takes either range; this one takes both.
        const qsizetype ordenacao = comando.Sql.lastIndexOf(QLatin1String(" ORDER BY"));
        comando.Sql.insert(ordenacao < 0 ? comando.Sql.size() : ordenacao,
                           QStringLiteral(" AND cli.pk_cliFor BETWEEN :CLIENTEINI AND :CLIENTEFIM"));
        comando.Params.insert(QStringLiteral("CLIENTEINI"), parametros->FieldByName(QStringLiteral("CliI"))->AsLargeInt());
        comando.Params.insert(QStringLiteral("CLIENTEFIM"), parametros->FieldByName(QStringLiteral("CliF"))->AsLargeInt());
    }
    std::unique_ptr<TKxDataSet> pedidos = comando.CriaQuery();
    pedidos->Open();
    return pedidos;
}

// Turns the keys of the orders that contain the item into an OR filter on pn.pk_pedidonota. When
// no order matches, filtro is cleared.
void TPedidoSaidaHandle::FiltroPedidosPorItem(const QString& texto, QString& filtro)
{
    const TSqlComando comando = TPedidoSaidaDAO::SqlPedidosPorItem(texto);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    if (linhas.isEmpty()) {
        filtro.clear();
        return;
    }
    const QString ou = QStringLiteral(" or ");
    QString condicao = QStringLiteral("( ");
    for (const kxsql::TRow& linha : linhas)
        condicao += QStringLiteral("pn.pk_pedidonota = ") + QString::number(kxsql::Key(linha[0])) + ou;
    // The last " or " becomes blanks, as screens have always shown it.
    condicao.replace(condicao.size() - ou.size(), ou.size(), QString(ou.size(), QLatin1Char(' ')));
    // For keys 7 and 9, the text is "( pn.pk_pedidonota = 7 or pn.pk_pedidonota = 9 or ". Its last
    // " or " becomes four blanks, then ")" is appended and the result is trimmed.
    filtro = (condicao + QLatin1Char(')')).trimmed();
}
