/*
 * Implements the host functions a report can call while it runs, and the text of layout macros.
 * Call upper-cases the function name and picks a branch. Each branch converts its arguments with
 * DateOf or KeyOf, which raise an error on text they cannot read, and passes the values on as
 * bound parameters or typed arguments. StockPlaces supplies the place list for the totals. The
 * data-log branch keeps the last table and key it read. GRMacroText stands apart: it maps one
 * macro name to text from the context it is given.
 */
#include "grhostfunctions.h"

#include "estoque.h"
#include "finmovctacorr.h"
#include "grfunctionvalue.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxnumberutils.h"
#include "kxsql.h"
#include "reservaproduto.h"

#include <QLocale>

namespace {

// Null or empty gives an invalid QDate. Text is read from its first ten characters only, first as
// day/month/year and then as ISO, so a date followed by a time still parses. Text that fits
// neither format raises an error naming it.
QDate DateOf(const QVariant& value)
{
    if (GRIsNull(value) || GRIsEmpty(value))
        return QDate();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = GRVarText(value).trimmed();
    QDate date = QDate::fromString(text.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        throw EKxError(QStringLiteral("-\"%1\" não é uma data válida.").arg(text));
    return date;
}

// A company or place key: an integer, nothing else.
int KeyOf(const QVariant& value, const QString& what)
{
    bool ok = false;
    const QString text = GRVarText(value).trimmed();
    // Empty text fails the conversion too, so a missing company or place argument raises the
    // error, labelled with what.
    const int key = text.toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("-%1 \"%2\" não é um número inteiro.").arg(what, text));
    return key;
}

QVariant Number(const TKxDecimal& value)
{
    return GRCurrency(value);
}

} // namespace

TKxConnection* TGRHostFunctions::Connection() const
{
    return m_connection ? m_connection : TKxConnection::GetDefault();
}

// Only places flagged as part of the physical balance count. The company filter is added only when
// a company is given, so an empty one returns the places of every company, in key order.
QList<int> TGRHostFunctions::StockPlaces(const QVariant& company) const
{
    QString sql = QStringLiteral("SELECT PK_LOCALESTOQUE FROM FATLOCALESTOQUE WHERE COMPOESALDOFISICO = '1'");
    QVariantMap params;
    if (!GRIsNull(company) && !GRIsEmpty(company)) {
        sql += QStringLiteral(" AND FK_EMPRESAS = :EMPRESA");
        params.insert(QStringLiteral("EMPRESA"), KeyOf(company, QStringLiteral("A empresa")));
    }
    sql += QStringLiteral(" ORDER BY PK_LOCALESTOQUE");
    QList<int> places;
    for (const kxsql::TRow& row : kxsql::Select(Connection(), sql, params))
        places << row.value(0).toInt();
    return places;
}

// Matching ignores case, since the name is trimmed and upper-cased. Arguments past the end of
// params read as invalid variants, which DateOf takes as no date and KeyOf rejects. Returns true
// whenever the name was handled.
bool TGRHostFunctions::Call(const QString& name, const QVariantList& params, QVariant& result)
{
    const QString upper = name.trimmed().toUpper();
    const QVariant p1 = params.value(0);
    const QVariant p2 = params.value(1);
    const QVariant p3 = params.value(2);
    if (upper == QLatin1String("__SALDOPRODUTO")) {
        result = Number(TEstoque::SaldoProduto(GRVarText(p1), KeyOf(p2, QStringLiteral("O local")), DateOf(p3)));
    } else if (upper == QLatin1String("__SALDORESERVA")) {
        result = Number(TReservaProduto::QtdReservada(GRVarText(p1), KeyOf(p2, QStringLiteral("O local"))));
    } else if (upper == QLatin1String("__SALDORESERVATOTAL") || upper == QLatin1String("__SALDOPRODUTOTOTAL") ||
               upper == QLatin1String("__QTDENCOMENDADATOTAL")) {
        // The three totals share one loop. The second argument goes to StockPlaces as the company,
        // then one balance is read per place and added; the name picks which balance.
        const QString product = GRVarText(p1);
        const QDate date = DateOf(p3);
        TKxDecimal sum;
        for (int place : StockPlaces(p2)) {
            if (upper == QLatin1String("__SALDORESERVATOTAL"))
                sum = sum + TReservaProduto::QtdReservada(product, place);
            else if (upper == QLatin1String("__SALDOPRODUTOTOTAL"))
                sum = sum + TEstoque::SaldoProduto(product, place, date);
            else
                sum = sum + TEstoque::SaldoPedidosCompra(product, place, date);
        }
        result = Number(sum);
    } else if (upper == QLatin1String("__SALDOCONTACORRENTE")) {
        // Any nonzero third argument asks for 1, a missing one counts as 0.
        const int reconciled = GRToDouble(GRIsNull(p3) || GRIsEmpty(p3) ? QVariant(0) : p3) != 0 ? 1 : 0;
        // The account must read as an integer; it is passed on as its decimal text.
        const QString account = QString::number(KeyOf(p1, QStringLiteral("A conta")));
        const TKxDecimal balance =
            TfinMovCtaCorr::SaldoInicialContas({account}, reconciled, DateOf(p2), QDate(), QDate(), false, Connection());
        result = balance.ToDouble();
    } else if (upper == QLatin1String("__PRECOMEDIO")) {
        // Bound values: the product as text, the company as an integer, the date as a date.
        const QString sql = QStringLiteral(
            "SELECT FIRST 1 CUSTOMEDIOUNIT AS VALORCAMPO FROM FATPRECOMEDIO WHERE TIPOTABELA = 'PERM' "
            "AND FK_EMPRESAS = :EMPRESA AND FK_PRODUTO = :PRODUTO AND TIPO IN ('CO', 'VE', 'DC', 'DV') "
            "AND DATA <= :DATA ORDER BY DATA DESC, PK_PRECOMEDIO DESC");
        const QVector<kxsql::TRow> rows =
            kxsql::Select(Connection(), sql,
                          {{QStringLiteral("EMPRESA"), KeyOf(p2, QStringLiteral("A empresa"))},
                           {QStringLiteral("PRODUTO"), GRVarText(p1)},
                           {QStringLiteral("DATA"), DateOf(p3)}});
        // No row on or before the date, or a null cost, gives 0 rather than null.
        result = rows.isEmpty() || rows.first().value(0).isNull() ? QVariant(0)
                                                                  : GRFromOutside(rows.first().value(0));
    } else if (upper == QLatin1String("__VALOREXTENSO")) {
        // Currency wording only when a second argument is given and is nonzero.
        const bool currency = !(GRIsNull(p2) || GRIsEmpty(p2)) && GRToDouble(p2) != 0;
        result = ValorExtenso(currency, GRToDouble(p1));
    } else if (upper == QLatin1String("__GETLOGINFO")) {
        const QString table = GRVarText(p1).trimmed();
        const QString key = GRVarText(p2).trimmed();
        // A new read happens only when the table or key differs from the kept one, compared
        // without case; each read is counted for LogReads.
        if (!m_logKept || m_log.Tabela.compare(table, Qt::CaseInsensitive) != 0 ||
            m_log.Chave.compare(key, Qt::CaseInsensitive) != 0) {
            TLogTable reader(Connection());
            reader.SetTableName(table);
            reader.Chave = key;
            TLogInfo info;
            reader.GetUltimo(info);
            ++m_logReads;
            // The requested trimmed table and key are stored so the next comparison matches them.
            info.Tabela = table;
            info.Chave = key;
            m_log = info;
            m_logKept = true;
        }
        const QString what = GRVarText(p3).trimmed();
        // Any kind other than User or DateTime leaves result as the caller passed it, while Call
        // still returns true.
        if (what.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0)
            result = m_log.Usuario;
        else if (what.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0)
            result = m_log.DataHora.isValid() ? QVariant(m_log.DataHora) : GRNull();
    } else {
        // Unknown names leave result untouched.
        return false;
    }
    return true;
}

QString GRMacroText(const QString& macro, const TGRMacroContext& context)
{
    // Only the lookup key is lower-cased, so an unmatched macro comes back in its own case. Dates
    // use the Brazilian Portuguese short format; times are 24-hour with seconds, both from
    // ServerNow.
    const QString key = macro.toLower();
    const QString date = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(context.ServerNow.date(),
                                                                                 QLocale::ShortFormat);
    const QString time = context.ServerNow.time().toString(QStringLiteral("hh:mm:ss"));
    if (key == QStringLiteral("[página]"))
        return QString::number(context.Page);
    if (key == QStringLiteral("[usuário]"))
        return context.UserName;
    if (key == QStringLiteral("[empresa selecionada]"))
        return context.CompanyName;
    if (key == QStringLiteral("[data]"))
        return date;
    if (key == QStringLiteral("[hora]"))
        return time;
    if (key == QStringLiteral("[data e hora]"))
        return date + QLatin1Char(' ') + time;
    if (key == QStringLiteral("[titulo do relatório]"))
        return context.ReportTitle;
    if (key == QStringLiteral("[nome do layout]"))
        return context.LayoutName;
    return macro;
}
