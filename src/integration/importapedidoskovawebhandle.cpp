/*
 * Lists the web orders still waiting in CFE and turns one of them into a sales order. The header
 * comes from CFE and the items from CFEITEM. The operation and formula come from the fiscal
 * automation of each product for the client's billing state. Every step is sent to the optional
 * Log callback. The new order and its CFE row's STATUS 2 are written under one transaction guard,
 * and an EKxError becomes a logged failure and a false answer.
 */
#include "importapedidoskovawebhandle.h"

#include "formulafiscal.h"
#include "itempedido.h"
#include "itempedidonota.h"
#include "itempedidonotavendedor.h"
#include "itempedidosaida.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "sqlcomando.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "pedidonota.h"
#include "pedidosaida.h"

#include <QDateTime>

namespace importapedidoskovawebhandle {

// A line of 62 dashes that closes each order's messages in the log, both after a success and after
// a caught error.
const QString kTracos = QString(62, QLatin1Char('-'));

// Turns a column value into a decimal. A null becomes a default TKxDecimal, a value already held
// as TKxDecimal is passed through, and any other type is parsed from its text form.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

} // namespace importapedidoskovawebhandle

using namespace importapedidoskovawebhandle;

// Does nothing when no Log is set, so an order can be imported without a screen attached.
void TImportaPedidosKovaWebHandle::Escreve(const QString& linha)
{
    if (Log)
        Log(linha);
}

// STATUS 0 marks a waiting order. Ordering by emission date and then by key keeps orders issued on
// the same day in the order they were entered. The :DATA value is bound by PedidosDisponiveis.
QString TImportaPedidosKovaWebHandle::SqlPedidosDisponiveis()
{
    return QStringLiteral("SELECT CF.PK_CFE AS ID, CF.NUMERO, C.PK_CLIFOR, C.NOME AS CLIENTE, CF.DATAEMIS, "
                          "CF.VLRTOTAL AS TOTAL FROM CFE CF INNER JOIN ALLCLIFOR C ON (CF.FK_CLIFOR = C.PK_CLIFOR) "
                          "WHERE CF.STATUS = 0 AND CF.DATAEMIS >= :DATA ORDER BY CF.DATAEMIS, CF.PK_CFE");
}

std::unique_ptr<TKxDataSet> TImportaPedidosKovaWebHandle::PedidosDisponiveis(const QDate& desde)
{
    // The start date is bound to :DATA, and the dataset is opened before it is handed to the
    // caller.
    auto lista = TSqlComando{SqlPedidosDisponiveis(), {{QStringLiteral("DATA"), desde}}}.CriaQuery();
    lista->Open();
    return lista;
}

// Joins the product's automation to its per-state adjustment rows. When several rows match the
// state, the one with the lowest PK_AUTOMACAOMACROADJ is used.
std::optional<TImportaPedidosKovaWebHandle::TAutomacao>
TImportaPedidosKovaWebHandle::GetAutomacaoFiscal(const QString& produto, const QString& uf)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT AD.FK_OPERNOTA, AD.FK_MACROPJ FROM FATAUTOMACAOMACRO A "
                       "INNER JOIN FATAUTOMACAOMACROADJ AD ON (A.PK_AUTOMACAOMACRO = AD.FK_AUTOMACAOMACRO) "
                       "INNER JOIN FATPRODUTO P ON (A.PK_AUTOMACAOMACRO = P.FK_AUTOMACAOMACRO) "
                       "WHERE P.PK_PRODUTO = :PRODUTO AND AD.FK_UFDESTINO = :UF ORDER BY AD.PK_AUTOMACAOMACROADJ"),
        {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("UF"), uf}});
    if (linhas.isEmpty())
        return std::nullopt;
    TAutomacao automacao;
    // The operation is taken even when no formula follows it.
    automacao.FkOperNota = int(kxsql::Key(linhas.first().value(0)));
    const QString macro = kxsql::Text(linhas.first().value(1)).trimmed();
    // The formula fields are filled only when the macro text is not blank and the formula loads
    // with data. Otherwise FkMacro and FkOperFisica stay empty.
    if (!macro.isEmpty()) {
        TFormulaFiscal formula;
        if (formula.LoadByPk(macro) && !formula.IsEmpty()) {
            automacao.FkMacro = formula.GetFieldAsString(TFormulaFiscal::pk_macro).trimmed();
            automacao.FkOperFisica = formula.GetFieldAsString(TFormulaFiscal::fk_operFisica).trimmed();
        }
    }
    return automacao;
}

QString TImportaPedidosKovaWebHandle::GetUFDestino(qint64 cliFor)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FIRST 1 FK_UF FROM ALLENDCLIFOR WHERE FK_CLIFOR = :CLIFOR "
                                     "AND FATURAMENTO = '1' AND ENDDEFAULT = '1' ORDER BY PK_ENDCLIFOR"),
                      {{QStringLiteral("CLIFOR"), cliFor}});
    // FIRST 1 with ORDER BY picks the lowest-keyed default billing address. Both a missing row and
    // a blank FK_UF fall back to "SP".
    const QString uf = linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0)).trimmed();
    return uf.isEmpty() ? QStringLiteral("SP") : uf;
}

bool TImportaPedidosKovaWebHandle::ImportaPedido(qint64 chave)
{
    // Declared outside the try so the catch can name the order. It stays empty when the failure
    // comes before the header is read.
    QString numero;
    try {
        TPedidoSaida pedido;
        // A guard: a stop or an error rolls back whatever the order wrote.
        TKxTransacao transacao(GetDefaultConnection());
        pedido.LoadByPk(-1);
        const QVector<kxsql::TRow> cabecalhos =
            kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT NUMERO, DATAEMIS, FK_CLIFOR, FK_CONDPGTO, FK_TRANSP, FK_VENDEDOR, "
                                         "PERCDESC, STATUS FROM CFE WHERE PK_CFE = :CHAVE"),
                          {{QStringLiteral("CHAVE"), chave}});
        if (cabecalhos.isEmpty())
            throw EKxError(QString::fromUtf8("-Pedido %1 não encontrado.").arg(chave));
        const kxsql::TRow& cfe = cabecalhos.first();
        numero = kxsql::Text(cfe.value(0)).trimmed();
        // Any non-zero STATUS refuses the order, including 2, which a successful import writes
        // below.
        if (kxsql::Key(cfe.value(7)) != 0)
            throw EKxError(QString::fromUtf8("-O pedido já foi importado."));
        const QVector<kxsql::TRow> itens =
            kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT ITEM, FK_PRODUTO, QTDE, VLRUNIT, UN, PERCDESC FROM CFEITEM "
                                         "WHERE FK_CFE = :CHAVE ORDER BY ITEM"),
                          {{QStringLiteral("CHAVE"), chave}});
        if (itens.isEmpty())
            throw EKxError(QString::fromUtf8("-O pedido não tem itens."));

        const qint64 cliente = kxsql::Key(cfe.value(2));
        const QString uf = GetUFDestino(cliente);
        // The header's automation is looked up from the first item by item order, using the
        // client's state.
        const QString primeiroProduto = kxsql::Text(itens.first().value(1)).trimmed();
        const std::optional<TAutomacao> automacao = GetAutomacaoFiscal(primeiroProduto, uf);
        // A missing automation answers false without an exception. Nothing has been appended yet,
        // the guard is left without Commit, and no dash line is logged.
        if (!automacao) {
            Escreve(QString::fromUtf8("Automação Fiscal não encontrada para o Produto: ") + primeiroProduto);
            return false;
        }

        Escreve(QString::fromUtf8("Importando Pedido Núm.: ") + numero);
        pedido.Append();
        const QVariant emissao = cfe.value(1);
        // The emission date is stored with the time at midnight. A null date leaves the field as
        // the new record has it.
        if (!emissao.isNull())
            pedido.SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(emissao.toDate(), QTime()));
        pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, cliente);
        pedido.SetFieldAsInteger(TPedidoNota::fk_condPagto, kxsql::Key(cfe.value(3)));
        pedido.SetFieldAsInteger(TPedidoNota::fk_operNota, automacao->FkOperNota);
        pedido.SetFieldAsString(TPedidoSaida::seuPedido, numero);
        pedido.SetFieldAsInteger(TPedidoNota::fk_transp, kxsql::Key(cfe.value(4)));
        // The header discount is added to each item's own discount. For example, an item at 5 with
        // a header at 2 gets 7.
        const TKxDecimal descontoCabecalho = Decimal(cfe.value(6));
        const qint64 vendedor = kxsql::Key(cfe.value(5));

        TItemPedidoSaida* itensPedido = pedido.GetItems();
        for (const kxsql::TRow& item : itens) {
            Escreve(QStringLiteral("Adicionando item ") + kxsql::Text(item.value(0)));
            const QString produto = kxsql::Text(item.value(1)).trimmed();
            itensPedido->Append();
            itensPedido->SetFieldAsString(TItemPedidoNota::fk_produto, produto);
            itensPedido->SetFieldAsInteger(TItemPedidoNota::NumItemPed, kxsql::Key(item.value(0)));
            // Both the quantity and the unit value go through RoundQuantity.
            itensPedido->SetFieldDecimal(TItemPedidoNota::quantidade, RoundQuantity(Decimal(item.value(2))));
            itensPedido->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, RoundQuantity(Decimal(item.value(3))));
            itensPedido->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, kxsql::Text(item.value(4)).trimmed());
            itensPedido->SetFieldDecimal(TItemPedidoNota::percDesconto, Decimal(item.value(5)) + descontoCabecalho);
            // Each item looks up its own automation. When none is found, the defaults are used:
            // operation 0 and an empty formula and physical operation, and the item is still
            // written.
            const TAutomacao doItem = GetAutomacaoFiscal(produto, uf).value_or(TAutomacao{});
            itensPedido->SetFieldAsBoolean(TItemPedidoNota::consumo, true);
            itensPedido->SetFieldAsInteger(TItemPedidoNota::fk_operNota, doItem.FkOperNota);
            itensPedido->SetFieldAsString(TItemPedidoNota::fk_macro, doItem.FkMacro);
            itensPedido->SetFieldAsString(TItemPedidoNota::Fk_OperFisica, doItem.FkOperFisica);
            // Each item gets one commission row for the header's seller, with scope "0". It is
            // posted before the item itself.
            TItemPedidoNotaVendedor* comissao = itensPedido->GetComissaoVendedor();
            comissao->Append();
            comissao->SetFieldAsInteger(TItemPedidoNotaVendedor::fk_vendedor, vendedor);
            comissao->SetFieldAsString(TItemPedidoNotaVendedor::escopoComissao, QStringLiteral("0"));
            comissao->Post();
            itensPedido->Post();
        }
        // Post, apply, mark the CFE row and commit, in that order. An error in any step before
        // Commit reaches the catch and answers false.
        pedido.Post();
        pedido.ApplyUpdates(0);
        kxsql::Exec(GetDefaultConnection(), QStringLiteral("UPDATE CFE SET STATUS = 2 WHERE PK_CFE = :CHAVE"),
                    {{QStringLiteral("CHAVE"), chave}});
        transacao.Commit();
        Escreve(QStringLiteral("Pedido: ") + numero + QStringLiteral(", importado com sucesso."));
        Escreve(kTracos);
        return true;
    } catch (const EKxError& e) {
        Escreve(QStringLiteral("Houve um erro ao tentar importa o Pedido: ") + numero);
        Escreve(e.Message());
        Escreve(kTracos);
        return false;
    }
}
