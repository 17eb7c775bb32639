/*
 * Computes the minutes of each service-order time entry and turns the selected entries of a
 * contract item into a priced billing row. CalculaHorasOS reads an entry's working-hour table,
 * CalculaMinutos splits its span into total, normal, weekend or holiday and band minutes through
 * ContaMinutosFaixa, and the counts go back to OSTI and, optionally, to a data-set row. Items and
 * entries are then read from data sets (ItemDaLinha, LancamentosDe) or straight from queries, and
 * GeraFaturamento sums them with SomaFaturamento and replaces the item's unbilled closing. Every
 * query runs on the one connection fixed at construction.
 */
#include "contratofechamentohandle.h"

#include "erpinfo.h"
#include "feriadohandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"

#include <QTime>

#include <cmath>

namespace {

// Date-times as days since 30/12/1899 with the time as the fraction: the
// steps of the band count run on this scale.
double Dias(const QDate& data, qint64 msecs)
{
    // Static so the base date is built once; days before it come out negative.
    static const QDate base(1899, 12, 30);
    return double(base.daysTo(data)) + double(msecs) / 86400000.0;
}

// The date-time overload, used for the interval ends; same scale as above.
double Dias(const QDateTime& valor)
{
    return Dias(valor.date(), valor.time().msecsSinceStartOfDay());
}

// "HHMM" as milliseconds of the day; -1 when it is not a time.
qint64 MsecsHHMM(const QString& texto)
{
    // Only the first four characters are read, so "0800-1200" or "0800 " also parse; anything
    // shorter is rejected.
    const QString t = texto.trimmed();
    if (t.size() < 4)
        return -1;
    bool okH = false, okM = false;
    const int h = t.left(2).toInt(&okH);
    const int m = t.mid(2, 2).toInt(&okM);
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59)
        return -1;
    // Example: "0830" gives (8*3600 + 30*60)*1000 = 30,600,000.
    return (h * 3600LL + m * 60LL) * 1000LL;
}

// "hh:mm" as a time; invalid when empty or malformed.
QTime HoraTexto(const QString& texto)
{
    return QTime::fromString(texto.trimmed(), QStringLiteral("HH:mm"));
}

int MinutosTexto(const QString& texto)
{
    const QTime t = HoraTexto(texto);
    // An empty or malformed text counts as 0 minutes, so a missing allowance or meal subtracts
    // nothing.
    return t.isValid() ? t.hour() * 60 + t.minute() : 0;
}

QDateTime DataHora(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    // Timestamps of the data layer arrive as their own type and are converted before QVariant's
    // generic conversion is tried.
    if (valor.userType() == qMetaTypeId<TKxTimeStamp>())
        return valor.value<TKxTimeStamp>().ToDateTime();
    return valor.toDateTime();
}

TKxDecimal Decimal(const QVariant& valor)
{
    // Null becomes zero so sums and products never see a null.
    if (valor.isNull())
        return TKxDecimal::FromInt(0);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    if (valor.userType() == QMetaType::Double || valor.userType() == QMetaType::Float)
        return TKxDecimal::FromDouble(valor.toDouble(), 4);
    return TKxDecimal::FromInt(valor.toLongLong());
}

// The band "HHMM-HHMM" of a query split in start and end.
void Faixa(const QString& periodo, QString& inicio, QString& fim)
{
    // Characters 0-3 are the start and 5-8 the end; the separator at index 4 is skipped whatever
    // it is.
    inicio = periodo.mid(0, 4);
    fim = periodo.mid(5, 4);
}

int MinutosFaixa(const QString& periodo, const QDateTime& fim, const QDateTime& inicio)
{
    QString de, ate;
    Faixa(periodo, de, ate);
    return TContratoFechamentoHandle::ContaMinutosFaixa(de, ate, fim, inicio);
}

// An interval "hh:mm" to "hh:mm" placed on the entry's first day.
bool Intervalo(const QDate& dia, const QString& ini, const QString& fim, QDateTime& de, QDateTime& ate)
{
    // Both ends must parse; otherwise the caller treats the meal as absent.
    const QTime a = HoraTexto(ini), b = HoraTexto(fim);
    if (!a.isValid() || !b.isValid())
        return false;
    de = QDateTime(dia, a);
    ate = QDateTime(dia, b);
    return true;
}

TKxDecimal Horas(int minutos)
{
    // Example: 90 minutes gives 1.5000 hours.
    return TKxDecimal::FromInt(minutos).Dividido(TKxDecimal::FromInt(60), 4);
}

// 1 + percentage / 100.
TKxDecimal Fator(const TKxDecimal& percentual)
{
    // Example: 50 gives 1.500000; a zero percentage gives a factor of 1.
    return TKxDecimal::FromInt(1) + percentual.Dividido(TKxDecimal::FromInt(100), 6);
}

TKxDecimal Produto(const TKxDecimal& a, const TKxDecimal& b, int casas)
{
    // The product is rescaled to the caller's places: 4 for hours, 2 for money.
    return (a * b).Rescaled(casas);
}

QString Numero(const TKxDecimal& valor)
{
    return valor.ToString();
}

} // namespace

// A null connection falls back to the default one.
TContratoFechamentoHandle::TContratoFechamentoHandle(TKxConnection* connection)
    : m_connection(connection ? connection : GetDefaultConnection())
{
}

void TContratoFechamentoHandle::CarregaContratos(const TFiltroFechamento& filtro, TKxDataSet* destino)
{
    // Closed first so the new command text and connection apply to a fresh open.
    destino->Close();
    destino->SetConnection(m_connection);
    destino->SetCommandText(TContratoFechamentoDAO::GetSQLContratos(RunTimeSession()->GetERPInfo()->IdEmpresa, filtro));
    destino->Open();
}

void TContratoFechamentoHandle::CarregaOS(qint64 contrato, TKxDataSet* destino, const QDate& dataInicial,
                                          const QDate& dataFim)
{
    destino->Close();
    destino->SetConnection(m_connection);
    destino->SetCommandText(TContratoFechamentoDAO::GetSQLOS(contrato, dataInicial, dataFim));
    destino->Open();
}

void TContratoFechamentoHandle::CarregaFaturamento(qint64 contrato, TKxDataSet* destino)
{
    destino->Close();
    destino->SetConnection(m_connection);
    destino->SetCommandText(TContratoFechamentoDAO::GetSQLApuracoes(contrato));
    destino->Open();
}

// The columns are read by position, so their order must match GetSQLContratos; a null due day
// becomes 1.
QVector<TItemFechamento> TContratoFechamentoHandle::ItensDosContratos(const TFiltroFechamento& filtro)
{
    QVector<TItemFechamento> itens;
    const auto linhas = kxsql::Select(
        m_connection, TContratoFechamentoDAO::GetSQLContratos(RunTimeSession()->GetERPInfo()->IdEmpresa, filtro));
    for (const kxsql::TRow& l : linhas) {
        TItemFechamento item;
        item.Perc1 = Decimal(l[15]);
        item.Perc2 = Decimal(l[16]);
        item.Perc3 = Decimal(l[17]);
        item.PercFDS = Decimal(l[18]);
        item.fk_produto = kxsql::Text(l[19]);
        item.DescProd = kxsql::Text(l[20]);
        item.DiaVencimento = l[21].isNull() ? 1 : l[21].toInt();
        item.Qtde = Decimal(l[22]);
        item.QtdeAcumulada = Decimal(l[24]);
        item.VlrUnit = Decimal(l[25]);
        item.VlrAdic = Decimal(l[26]);
        item.VlrFDS = Decimal(l[27]);
        item.VlrFaixa1 = Decimal(l[28]);
        item.VlrFaixa2 = Decimal(l[29]);
        item.VlrFaixa3 = Decimal(l[30]);
        item.pk_contratoitem = kxsql::Key(l[32]);
        item.MesesContrato = l[34].toInt();
        itens << item;
    }
    return itens;
}

namespace {

QVariant Valor(TKxDataSet* dados, const char* campo)
{
    // A field missing from the data set yields a null value, which the converters turn into zero
    // or empty text.
    TKxField* f = dados->FindField(QString::fromLatin1(campo));
    return f ? f->Value() : QVariant();
}

} // namespace

TItemFechamento TContratoFechamentoHandle::ItemDaLinha(TKxDataSet* c)
{
    TItemFechamento item;
    // A null, closed or empty data set gives a default item with zero quantities and prices.
    if (!c || !c->Active() || c->IsEmpty())
        return item;
    item.pk_contratoitem = kxsql::Key(Valor(c, "pk_contratoitem"));
    item.fk_produto = kxsql::Text(Valor(c, "Fk_produto")).trimmed();
    item.DescProd = kxsql::Text(Valor(c, "DescProd")).trimmed();
    const QVariant dia = Valor(c, "DiaVencimento");
    item.DiaVencimento = dia.isNull() ? 1 : dia.toInt();
    item.MesesContrato = Valor(c, "MesesContrato").toInt();
    item.Qtde = Decimal(Valor(c, "qtde"));
    item.QtdeAcumulada = Decimal(Valor(c, "QtdeAcumulada"));
    item.VlrUnit = Decimal(Valor(c, "VlrUnit"));
    item.VlrAdic = Decimal(Valor(c, "VlrAdic"));
    item.VlrFDS = Decimal(Valor(c, "VlrFDS"));
    item.VlrFaixa1 = Decimal(Valor(c, "VlrFaixa1"));
    item.VlrFaixa2 = Decimal(Valor(c, "VlrFaixa2"));
    item.VlrFaixa3 = Decimal(Valor(c, "VlrFaixa3"));
    item.PercFDS = Decimal(Valor(c, "percfds"));
    item.Perc1 = Decimal(Valor(c, "perc1"));
    item.Perc2 = Decimal(Valor(c, "perc2"));
    item.Perc3 = Decimal(Valor(c, "perc3"));
    return item;
}

QVector<TLancamentoOS> TContratoFechamentoHandle::LancamentosDe(TKxDataSet* os)
{
    QVector<TLancamentoOS> lista;
    if (!os || !os->Active())
        return lista;
    // The cursor is saved and restored after the walk so a bound grid keeps its row; a
    // non-positive record number is not restored.
    const int atual = os->RecNo();
    for (os->First(); !os->Eof(); os->Next()) {
        TLancamentoOS l;
        l.pk_osti = kxsql::Key(Valor(os, "PK_OSTI"));
        l.DtHoraFim = DataHora(Valor(os, "DTHORAFIM"));
        l.HorasNormais = Valor(os, "HorasNormais").toInt();
        l.HorasFDS = Valor(os, "HorasFDS").toInt();
        l.HorasFaixa1 = Valor(os, "HorasFaixa1").toInt();
        l.HorasFaixa2 = Valor(os, "HorasFaixa2").toInt();
        l.HorasFaixa3 = Valor(os, "HorasFaixa3").toInt();
        lista << l;
    }
    if (atual > 0)
        os->SetRecNo(atual);
    return lista;
}

QVector<TLancamentoOS> TContratoFechamentoHandle::LancamentosDoContrato(qint64 contrato, const QDate& dataInicial,
                                                                        const QDate& dataFim)
{
    QVector<TLancamentoOS> lista;
    // Positional columns again: key at 0, end time at 3 and the five stored minute counts at 11 to
    // 15, in GetSQLOS order.
    const auto linhas =
        kxsql::Select(m_connection, TContratoFechamentoDAO::GetSQLOS(contrato, dataInicial, dataFim));
    for (const kxsql::TRow& l : linhas) {
        TLancamentoOS os;
        os.pk_osti = kxsql::Key(l[0]);
        os.DtHoraFim = DataHora(l[3]);
        os.HorasNormais = l[11].toInt();
        os.HorasFDS = l[12].toInt();
        os.HorasFaixa1 = l[13].toInt();
        os.HorasFaixa2 = l[14].toInt();
        os.HorasFaixa3 = l[15].toInt();
        lista << os;
    }
    return lista;
}

double TContratoFechamentoHandle::DiferencaMinutos(const QDateTime& a, const QDateTime& b)
{
    // The difference in days becomes minutes; a fractional part above 0.9999 is taken as floating
    // error and rounded (59.99995 gives 60), anything else is returned unrounded.
    const double x = (Dias(a) - Dias(b)) * 24 * 60;
    if (x - std::trunc(x) <= 0.9999)
        return x;
    return std::round(x);
}

int TContratoFechamentoHandle::ContaMinutosFaixa(const QString& inicioFaixa, const QString& fimFaixa,
                                                 const QDateTime& fim, const QDateTime& inicio)
{
    // Either band end unparsable or either interval end invalid yields 0 minutes.
    const qint64 de = MsecsHHMM(inicioFaixa);
    const qint64 ate = MsecsHHMM(fimFaixa);
    if (de < 0 || ate < 0 || !inicio.isValid() || !fim.isValid())
        return 0;
    // A band crosses midnight when its end sorts before its start as text, e.g. "2200-0600"; an
    // end of "2359" or more is never treated as crossing.
    const bool viraDia = fimFaixa.trimmed() < inicioFaixa.trimmed() && fimFaixa.trimmed() < QLatin1String("2359");
    const qint64 fimDoDia = (23 * 3600LL + 59 * 60LL + 59) * 1000LL;
    const QDate dia1 = inicio.date();
    const QDate dia2 = fim.date();

    double ini1 = Dias(dia1, de), fim1 = Dias(dia1, ate);
    double ini2 = ini1, fim2 = fim1;
    // On a single day a crossing band is counted from its start to 23:59:59, so its early-morning
    // part is ignored.
    if (dia1 == dia2) {
        if (viraDia)
            fim1 = fim2 = Dias(dia1, fimDoDia);
    } else if (viraDia) {
        // Across two days a crossing band is split: start to 23:59:59 on the first day, then
        // 00:00:01 to the band end on the second.
        fim1 = Dias(dia1, fimDoDia);
        ini2 = Dias(dia2, 1000);
        fim2 = Dias(dia2, ate);
    } else {
        ini2 = Dias(dia2, de);
        fim2 = Dias(dia2, ate);
    }

    const double primeiroDia = std::floor(Dias(inicio));
    const double limite = Dias(fim);
    int passos = 0;
    // The step of 0.000695 days is slightly more than one minute, so the count can fall short of
    // the exact minutes. Example: 08:00 to 12:00 in band 0800-1200: the first point equals the
    // band start and fails t > a, then 239 steps fit before 12:00.
    for (double t = Dias(inicio); t < limite; t += 0.000695) {
        // Points on the interval's first calendar day use the first day's bounds, every later
        // point the second day's.
        const bool noPrimeiro = std::floor(t) == primeiroDia;
        const double a = noPrimeiro ? ini1 : ini2;
        const double b = noPrimeiro ? fim1 : fim2;
        if (t > a && t <= b)
            ++passos;
    }
    return passos;
}

QString TContratoFechamentoHandle::FormataHoras(int minutos)
{
    int m = minutos;
    // One day is subtracted at most once, so 1500 minutes shows as "0100".
    if (m > 1440)
        m -= 1440;
    // Hours with two decimals ("00.00"), then the decimals turned into minutes.
    const qint64 centesimos = std::llround(double(m) / 60.0 * 100.0);
    const qint64 horas = centesimos / 100;
    const int decimais = int(centesimos % 100);
    const int mins = int(std::lround(decimais * 60.0 / 100.0));
    const QString h = QStringLiteral("%1").arg(horas, 2, 10, QLatin1Char('0'));
    // Only the first two hour digits are kept. Example: 125 minutes gives 208 hundredths, 2 hours
    // and 0.08 of an hour, which becomes 5 minutes: "0205".
    return h.left(2) + QStringLiteral("%1").arg(mins, 2, 10, QLatin1Char('0'));
}

TMinutosOS TContratoFechamentoHandle::CalculaMinutos(const TQuadroOS& q, bool feriado)
{
    TMinutosOS r;
    // Meal lengths only need a difference, so they are placed on an arbitrary fixed day.
    const QDate fixo(2000, 1, 1);
    r.Abono = MinutosTexto(q.Abono);
    QDateTime de, ate;
    if (Intervalo(fixo, q.AlmocoIni, q.AlmocoFim, de, ate))
        r.Almoco = std::trunc(DiferencaMinutos(ate, de));
    if (Intervalo(fixo, q.JantarIni, q.JantarFim, de, ate))
        r.Jantar = std::trunc(DiferencaMinutos(ate, de));
    // The total is not truncated, unlike the meal lengths.
    r.Totais = DiferencaMinutos(q.Fim, q.Inicio);

    const int semana = q.Inicio.date().dayOfWeek();
    // The start day alone decides: an entry starting on Saturday, Sunday or a holiday puts all its
    // net minutes into FDS and leaves normal and band minutes at zero.
    if (semana == Qt::Saturday || semana == Qt::Sunday || feriado) {
        r.FDS = r.Totais - r.Almoco - r.Jantar - r.Abono;
        return r;
    }

    const QDate dia = q.Inicio.date();
    QDateTime almocoDe, almocoAte, jantarDe, jantarAte;
    const bool temAlmoco = Intervalo(dia, q.AlmocoIni, q.AlmocoFim, almocoDe, almocoAte);
    const bool temJantar = Intervalo(dia, q.JantarIni, q.JantarFim, jantarDe, jantarAte);

    // The meals are now placed on the entry's own day to test whether they fall inside the normal
    // band; a meal outside the band is not subtracted.
    r.Normais = MinutosFaixa(q.PeriodoNormal, q.Fim, q.Inicio) - r.Abono;
    if (temAlmoco && MinutosFaixa(q.PeriodoNormal, almocoAte, almocoDe) > 0)
        r.Normais -= r.Almoco;
    if (temJantar && MinutosFaixa(q.PeriodoNormal, jantarAte, jantarDe) > 0)
        r.Normais -= r.Jantar;

    const QString* faixas[3] = {&q.PeriodoFaixa1, &q.PeriodoFaixa2, &q.PeriodoFaixa3};
    double* destinos[3] = {&r.Faixa1, &r.Faixa2, &r.Faixa3};
    // Each extra band is counted separately; only dinner is subtracted from a band it touches,
    // never lunch or the allowance.
    for (int k = 0; k < 3; ++k) {
        *destinos[k] = MinutosFaixa(*faixas[k], q.Fim, q.Inicio);
        if (temJantar && MinutosFaixa(*faixas[k], jantarAte, jantarDe) > 0)
            *destinos[k] -= r.Jantar;
    }
    return r;
}

bool TContratoFechamentoHandle::CalculaHorasOS(qint64 osKey, TKxDataSet* linha)
{
    // No row means the contract has no working-hour table or the client no default billing
    // address; the entry is left untouched.
    const auto linhas = kxsql::Select(m_connection, TContratoFechamentoDAO::GetSQLQuadroOS(osKey));
    if (linhas.isEmpty())
        return false;
    const kxsql::TRow& l = linhas.first();
    TQuadroOS q;
    q.PeriodoNormal = kxsql::Text(l[0]);
    q.PeriodoFaixa1 = kxsql::Text(l[1]);
    q.PeriodoFaixa2 = kxsql::Text(l[2]);
    q.PeriodoFaixa3 = kxsql::Text(l[3]);
    q.Inicio = DataHora(l[10]);
    q.Fim = DataHora(l[11]);
    q.AlmocoIni = kxsql::Text(l[12]);
    q.AlmocoFim = kxsql::Text(l[13]);
    q.JantarIni = kxsql::Text(l[14]);
    q.JantarFim = kxsql::Text(l[15]);
    q.Abono = kxsql::Text(l[16]);
    // Both ends must be valid date-times or nothing is computed or stored.
    if (!q.Inicio.isValid() || !q.Fim.isValid())
        return false;

    // A holiday of the company's municipality is a day the holiday rule moves.
    bool feriado = false;
    const auto municipio = kxsql::Select(
        m_connection, QStringLiteral("SELECT FK_MUNICIPIO FROM ALLEMPRESAS WHERE PK_EMPRESAS = %1")
                          .arg(RunTimeSession()->GetERPInfo()->IdEmpresa));
    if (!municipio.isEmpty() && !municipio.first()[0].isNull()) {
        const QDate dia = q.Inicio.date();
        // The day counts as a holiday when the holiday rule returns a different date for it; a
        // company without a municipality never has holidays here.
        feriado = TFeriadoHandle::AjustaDataFeriado(municipio.first()[0].toInt(), false, dia, m_connection) != dia;
    }

    const TMinutosOS r = CalculaMinutos(q, feriado);
    // Values and column names are paired by index, so both arrays must keep the same order.
    const double valores[9] = {r.Totais, r.Normais, r.FDS, r.Faixa1, r.Faixa2, r.Faixa3, r.Almoco, r.Jantar, r.Abono};
    static const char* const colunas[9] = {"HorasTotais", "HorasNormais", "HorasFDS",   "HorasFaixa1", "HorasFaixa2",
                                           "HorasFaixa3", "HorasAlmoco",  "HorasJantar", "HorasAbono"};

    if (linha) {
        // The row is put in edit state only when not already editing or inserting, then posted
        // after all nine columns are set; absent columns are skipped.
        if (linha->State() != dsEdit && linha->State() != dsInsert)
            linha->Edit();
        for (int i = 0; i < 9; ++i) {
            if (TKxField* campo = linha->FindField(QString::fromLatin1(colunas[i])))
                campo->SetAsString(FormataHoras(int(std::trunc(valores[i]))));
        }
        linha->Post();
    }

    QStringList sets;
    for (int i = 0; i < 9; ++i)
        sets << QStringLiteral("%1='%2'").arg(QString::fromLatin1(colunas[i])).arg(qint64(std::trunc(valores[i])));
    const QString sql = QStringLiteral("UPDATE OSTI SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE PK_OSTI = %1").arg(osKey);
    // The minutes stand on their own: they are kept whatever the closing does next.
    if (m_connection->InTransaction())
        kxsql::Exec(m_connection, sql);
    else
        kxsql::Grava(m_connection, [&] { kxsql::Exec(m_connection, sql); });
    return true;
}

void TContratoFechamentoHandle::SomaFaturamento(const QSet<qint64>& selecionadas, const QVector<TLancamentoOS>& os,
                                                const TItemFechamento& item, TResultadoFechamento& r)
{
    // The description and the provisional date are set only on the first call for a result; the
    // hour fields are reset on every call.
    if (r.Item.isEmpty()) {
        r.DataCobranca = QDate::currentDate();
        r.Item = item.fk_produto + QStringLiteral(" - ") + item.DescProd;
    }
    const TKxDecimal zero(0, 4);
    r.HorasNormais = r.HorasAdic = r.HorasFDS = r.HorasFaixa1 = r.HorasFaixa2 = r.HorasFaixa3 = zero;

    // Twelve-month items fold every kind of time into normal hours and never charge additional
    // hours.
    const bool anual = item.MesesContrato == 12;
    for (const TLancamentoOS& l : os) {
        if (!selecionadas.contains(l.pk_osti))
            continue;
        if (anual) {
            // The extra kinds of time weigh by their surcharge into normal hours.
            const TKxDecimal ponderado =
                TKxDecimal::FromInt(l.HorasNormais) + Produto(TKxDecimal::FromInt(l.HorasFDS), Fator(item.PercFDS), 4) +
                Produto(TKxDecimal::FromInt(l.HorasFaixa1), Fator(item.Perc1), 4) +
                Produto(TKxDecimal::FromInt(l.HorasFaixa2), Fator(item.Perc2), 4) +
                Produto(TKxDecimal::FromInt(l.HorasFaixa3), Fator(item.Perc3), 4);
            // Example: 120 normal and 60 weekend minutes with PercFDS 50 give 120 + 60*1.5 = 210
            // minutes, so 3.5 hours.
            r.HorasNormais += ponderado.Dividido(TKxDecimal::FromInt(60), 4);
        } else {
            r.HorasNormais += Horas(l.HorasNormais);
            r.HorasFDS += Horas(l.HorasFDS);
            r.HorasFaixa1 += Horas(l.HorasFaixa1);
            r.HorasFaixa2 += Horas(l.HorasFaixa2);
            r.HorasFaixa3 += Horas(l.HorasFaixa3);
        }
    }

    // Example: 10 hours now plus 35 accumulated against 40 contracted gives 5 additional hours;
    // all 10 are still priced as normal hours as well.
    const TKxDecimal excesso = r.HorasNormais + item.QtdeAcumulada - item.Qtde;
    if (!anual && excesso.Sign() > 0)
        r.HorasAdic = excesso.Rescaled(4);

    r.TotalNormais = Produto(r.HorasNormais, item.VlrUnit, 2);
    r.TotalAdic = Produto(r.HorasAdic, item.VlrAdic, 2);
    r.TotalFDS = Produto(r.HorasFDS, item.VlrFDS, 2);
    r.TotalFaixa1 = Produto(r.HorasFaixa1, item.VlrFaixa1, 2);
    r.TotalFaixa2 = Produto(r.HorasFaixa2, item.VlrFaixa2, 2);
    r.TotalFaixa3 = Produto(r.HorasFaixa3, item.VlrFaixa3, 2);
    r.ValorCobrado = r.TotalNormais + r.TotalAdic + r.TotalFDS + r.TotalFaixa1 + r.TotalFaixa2 + r.TotalFaixa3;
}

void TContratoFechamentoHandle::GeraFaturamento(const QSet<qint64>& selecionadas, const QVector<TLancamentoOS>& os,
                                                const TItemFechamento& item, TResultadoFechamento& r)
{
    // The wait message lasts as long as this guard, sized by the number of entries passed.
    TKxWaitGuard espera(QStringLiteral("Esse processo pode demorar alguns instantes, aguarde por favor..."),
                        int(os.size()));
    SomaFaturamento(selecionadas, os, item, r);
    const QString chaveItem = QString::number(item.pk_contratoitem);

    // The earlier unbilled closing goes and the new one comes in one
    // transaction: a failure in between keeps the earlier one.
    kxsql::Grava(m_connection, [&] {
        // Details go before their billing rows because they reference them; only rows without an
        // order-note item, the unbilled ones, are removed.
        kxsql::Exec(m_connection,
                    QStringLiteral("DELETE FROM CONTRATOITEMAPURACAO WHERE FK_CONTRATOITEMCOBRANCA IN "
                                   "(SELECT PK_CONTRATOITEMCOBRANCA FROM CONTRATOITEMCOBRANCA WHERE "
                                   "(FK_ITEMPEDIDONOTA = 0 OR FK_ITEMPEDIDONOTA IS NULL) AND FK_ITEMCOBRANCA = ") +
                        chaveItem + QLatin1Char(')'));
        kxsql::Exec(m_connection, QStringLiteral("DELETE FROM CONTRATOITEMCOBRANCA WHERE (FK_ITEMPEDIDONOTA = 0 OR "
                                                 "FK_ITEMPEDIDONOTA IS NULL) AND FK_ITEMCOBRANCA = ") +
                                      chaveItem);

        // The key is generated before the insert so the detail row can refer to it.
        const qint64 chave = m_connection->GenId(QStringLiteral("CONTRATOITEMCOBRANCA"), 1);

        QDate data;
        const auto faturada = kxsql::Select(
            m_connection, QStringLiteral("SELECT FIRST 1 DATACOBRANCA FROM CONTRATOITEMCOBRANCA WHERE "
                                         "FK_ITEMPEDIDONOTA <> 0 AND FK_ITEMCOBRANCA = %1 ORDER BY DATACOBRANCA DESC")
                              .arg(chaveItem));
        // The latest billed row's date is the base when there is one.
        if (!faturada.isEmpty() && !faturada.first()[0].isNull())
            data = faturada.first()[0].toDate();
        // Otherwise the base is the last entry's end, or today, moved to the item's due day
        // clamped to the month: due day 31 in February 2024 gives the 29th.
        if (!data.isValid()) {
            QDate base = QDate::currentDate();
            if (!os.isEmpty() && os.last().DtHoraFim.isValid())
                base = os.last().DtHoraFim.date();
            const QDate mes(base.year(), base.month(), 1);
            data = QDate(mes.year(), mes.month(), qBound(1, item.DiaVencimento, mes.daysInMonth()));
        }
        // The billing date is one month after the base and overrides the provisional date set by
        // the sum.
        r.DataCobranca = data.addMonths(1);
        r.pk_CONTRATOITEMCOBRANCA = chave;

        // The new row has an order-note item of 0, which is what the deletes above treat as
        // unbilled, so the next closing replaces it.
        kxsql::Exec(m_connection,
                    QStringLiteral("INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, DATACOBRANCA, "
                                   "FK_ITEMCOBRANCA, ATIVO, VALORCOBRADO, PERCENTUALAPLICADOR, NUMEROPARCELA, "
                                   "FK_ITEMPEDIDONOTA) VALUES (%1, %2, %3, '1', %4, 0, 0, 0)")
                        .arg(chave)
                        .arg(TContratoFechamentoDAO::DataSQL(r.DataCobranca), chaveItem, Numero(r.ValorCobrado)));

        const qint64 detalhe = m_connection->GenId(QStringLiteral("CONTRATOITEMAPURACAO"), 1);
        // The values are supplied in groups: each arg call fills the lowest remaining markers in
        // order, so the two keys take %1 and %2, nine values take %3 to %11 and the last three %12
        // to %14.
        kxsql::Exec(m_connection,
                    QStringLiteral("INSERT INTO CONTRATOITEMAPURACAO (PK_CONTRATOITEMAPURACAO, FK_CONTRATOITEMCOBRANCA, "
                                   "HORASNORMAIS, TOTALNORMAIS, HORASADIC, TOTALADIC, HORASFDS, TOTALFDS, HORASFAIXA1, "
                                   "TOTALFAIXA1, HORASFAIXA2, TOTALFAIXA2, HORASFAIXA3, TOTALFAIXA3) VALUES "
                                   "(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14)")
                        .arg(detalhe)
                        .arg(chave)
                        .arg(Numero(r.HorasNormais), Numero(r.TotalNormais), Numero(r.HorasAdic), Numero(r.TotalAdic),
                             Numero(r.HorasFDS), Numero(r.TotalFDS), Numero(r.HorasFaixa1), Numero(r.TotalFaixa1),
                             Numero(r.HorasFaixa2))
                        .arg(Numero(r.TotalFaixa2), Numero(r.HorasFaixa3), Numero(r.TotalFaixa3)));
    });
}
