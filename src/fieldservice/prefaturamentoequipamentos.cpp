/*
 * Builds the pre-invoicing of the equipment service contracts the filter selects, and writes its
 * billing marks. Processa turns each contract's machine exits, accessory exits, open service-order
 * items and expenses into summary rows (m_resumo), numbers them per contract, then derives the
 * screen's contract set (m_contratos) and item set (m_itens) with totals and freight lines.
 * Members keep the run's filter, contract headers, billing period and pending keys, so later
 * screen calls read what the last Processa or Le left. GravaResumoPreFaturamento stores the
 * current item row and queues its key for VinculaPreFaturamentoItemNota; Grava, Le and
 * ApagaArmazenado keep the three sets as per-company files.
 */
#include "prefaturamentoequipamentos.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatapacket.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "prefaturamento.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>

#include <algorithm>

namespace {

// Every statement here runs on the default connection, the same one Processa opens its reading
// transaction on.
TKxConnection* ConexaoPreFat()
{
    return TKxConnection::GetDefault();
}

// Rows of a select bound by named parameters; callers read columns by their position in the select
// list.
QVector<kxsql::TRow> Seleciona(const QString& sql, const QVariantMap& params = {})
{
    return kxsql::Select(ConexaoPreFat(), sql, params);
}

// Turns a column value into a decimal: null, invalid or unparsable text gives 0.0000, integer
// types convert exactly, and anything else goes through a double rounded to four places.
TKxDecimal Dec(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return TKxDecimal(0, 4);
    // A value that already is a decimal keeps its own scale.
    if (v.metaType() == QMetaType::fromType<TKxDecimal>())
        return v.value<TKxDecimal>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return TKxDecimal::FromInt(v.toLongLong());
    default:
        break;
    }
    // Text that does not parse gives zero rather than an error.
    if (v.metaType().id() == QMetaType::QString) {
        TKxDecimal d;
        if (TKxDecimal::TryParse(v.toString(), &d))
            return d;
        return TKxDecimal(0, 4);
    }
    // Remaining types, such as double, go through a double, so digits beyond its precision are
    // lost before the rounding.
    return TKxDecimal::FromDouble(v.toDouble(), 4);
}

// The date part of a timestamp, a QDateTime or a QDate; null gives an invalid date, which the
// callers read as no date.
QDate Data(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<TKxTimeStamp>())
        return v.value<TKxTimeStamp>().ToDateTime().date();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

// An invalid date binds as SQL null.
QVariant ParamData(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Passes the decimal itself, so the parameter keeps its four places without a trip through double.
QVariant ParamDec(const TKxDecimal& d)
{
    return QVariant::fromValue(d);
}

QString Txt(const QVariant& v)
{
    return kxsql::Text(v).trimmed();
}

// A null key reads as 0, the value the callers here treat as none.
qint64 Chave(const QVariant& v)
{
    return v.isNull() ? 0 : kxsql::Key(v);
}

// The fixed-point rule of the computation: four places, half away from zero.
TKxDecimal R4(const TKxDecimal& d)
{
    return d.Rescaled(4);
}

// The product rounded back to four places, so chained products never grow in scale: 2.5 × 0.3333 =
// 0.83325 becomes 0.8333.
TKxDecimal Mult(const TKxDecimal& a, const TKxDecimal& b)
{
    return R4(a * b);
}

// The product is rounded first, then divided by 100 at four places: 20 × 50 gives 1000, then
// 10.0000.
TKxDecimal Pct(const TKxDecimal& valor, const TKxDecimal& perc)
{
    return Mult(valor, perc).Dividido(TKxDecimal::FromInt(100), 4);
}

// On a tie the first argument is returned.
TKxDecimal Maior(const TKxDecimal& a, const TKxDecimal& b)
{
    return a < b ? b : a;
}

// Whole days between two dates, without sign; an invalid date counts as the
// day 0 of the calendar the stored dates count from.
qint64 Dias(const QDate& a, const QDate& b)
{
    static const QDate zero(1899, 12, 30);
    const QDate x = a.isValid() ? a : zero;
    const QDate y = b.isValid() ? b : zero;
    // The count leaves out one end: 1 to 31 March gives 30, so callers add a day where both ends
    // count.
    return qAbs(x.daysTo(y));
}

// Numeric (BCD) fields always get four decimals and precision 18, whatever size is passed,
// matching the rounding of R4.
TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    if (tipo == ftBCD) {
        d.Size = 4;
        d.Precision = 18;
    }
    return d;
}

TKxFieldDef Num(const char* nome)
{
    return Def(nome, ftBCD);
}

// The same name text every time, so that the data set's name cache finds it
// by its address (the working sets are the user-interface thread's only).
TKxField* F(TKxClientDataSet* ds, const char* nome)
{
    // One QString per literal address, built on first use.
    static QHash<const char*, QString> nomes;
    auto it = nomes.constFind(nome);
    if (it == nomes.constEnd())
        it = nomes.insert(nome, QString::fromLatin1(nome));
    return ds->FieldByName(*it);
}

void PoeDec(TKxClientDataSet* ds, const char* nome, const TKxDecimal& v)
{
    // Stores the value rounded to four places.
    F(ds, nome)->SetAsBCD(R4(v));
}

void PoeData(TKxClientDataSet* ds, const char* nome, const QDate& d)
{
    // An invalid date clears the field to null instead of storing it.
    if (d.isValid())
        F(ds, nome)->SetAsDate(d);
    else
        F(ds, nome)->Clear();
}

void PoeTexto(TKxClientDataSet* ds, const char* nome, const QString& v)
{
    TKxField* f = F(ds, nome);
    // Text longer than the field is cut to its size: a 70-character name goes into the 60-wide
    // Nome as its first 60 characters. A size of 0 keeps the text whole.
    f->SetAsString(f->Size() > 0 ? v.left(f->Size()) : v);
}

void PoeInt(TKxClientDataSet* ds, const char* nome, qint64 v)
{
    // A key of 0 is stored as 0, not as null.
    F(ds, nome)->SetAsLargeInt(v);
}

// Copies one field of the current row of de into the current row of para, under destino's name
// when given.
void Copia(TKxClientDataSet* de, TKxClientDataSet* para, const char* nome, const char* destino = nullptr)
{
    TKxField* origem = F(de, nome);
    TKxField* alvo = F(para, destino ? destino : nome);
    // Null clears the target; sized text is cut to the target's width; any other value is set raw,
    // without conversion.
    if (origem->IsNull())
        alvo->Clear();
    else if (alvo->DataType() == ftString && alvo->Size() > 0)
        alvo->SetAsString(origem->AsString().left(alvo->Size()));
    else
        para->SetCurrentValue(alvo, de->CurrentValue(origem->Index()));
}

TKxDecimal Valor(TKxClientDataSet* ds, const char* nome)
{
    // A null numeric field reads as 0.0000.
    TKxField* f = F(ds, nome);
    return f->IsNull() ? TKxDecimal(0, 4) : f->AsBCD();
}

QDate DataDe(TKxClientDataSet* ds, const char* nome)
{
    TKxField* f = F(ds, nome);
    // A null date field reads as an invalid date.
    return f->IsNull() ? QDate() : f->AsDate();
}

QString Texto(TKxClientDataSet* ds, const char* nome)
{
    return F(ds, nome)->AsString().trimmed();
}

// Billing-period markers: CalculaMaquina sets PRIMEIRA for an exit's first billing and ULTIMA for
// a return, TODAS is the default, and CobraDespesa checks expenses against them.
const QString kTodas = QStringLiteral("TODAS");
const QString kPrimeira = QStringLiteral("PRIMEIRA");
const QString kUltima = QStringLiteral("ULTIMA");

} // namespace

// The due contract's header columns, as its rows and lines take them.
struct TPreFaturamentoEquipamentos::TCabecalho {
    // Contract key, and the key of this header in m_cabecalhos.
    qint64 Contrato = 0;
    QString Numero;
    qint64 CliFor = 0;
    qint64 Contato = 0;
    QString Indice;
    qint64 TabPreco = 0;
    TKxDecimal VlrFixoMoeda;
    TKxDecimal ValorFreteSaida;
    // Compared with "1" and "2" by CalculaFrete.
    QString TipoFreteSaida;
    qint64 CondPagto = 0;
    QDate Emissao;
    QDate InicioValidade;
    QDate FinalValidade;
    QString LocalEntrega;
    QString TipoFreteEntrada;
    TKxDecimal ValorFreteEntrada;
    qint64 Empresa = 0;
    qint64 EndCobranca = 0;
    qint64 EndEntrega = 0;
    QString SeuPedido;
    QString GerarNotaSeparada;
    // "M" makes the machine and accessory computations bill one factor per billing instead of
    // factor × days.
    QString TipoCalculo;
    qint64 EndEntregaNota = 0;
    QString Nome;
};

// The set names double as file names for Grava, Le and ExisteArmazenado, so they must stay the
// ones ApagaArmazenado removes.
TPreFaturamentoEquipamentos::TPreFaturamentoEquipamentos()
    : m_resumo(std::make_unique<TKxClientDataSet>()),
      m_contratos(std::make_unique<TKxClientDataSet>()),
      m_itens(std::make_unique<TKxClientDataSet>())
{
    m_resumo->Name = QStringLiteral("CDSResumo");
    m_contratos->Name = QStringLiteral("CDSPreFaturamento");
    m_itens->Name = QStringLiteral("CDSPreFaturamentoItem");
    // The sets are created empty here so they have their fields before any processing.
    CriaResumo();
    CriaContratos();
    CriaItens();
}

TPreFaturamentoEquipamentos::~TPreFaturamentoEquipamentos() = default;

// Closes and recreates the summary set with no rows; each MontaPreFaturamento calls it to drop the
// previous run. The filter goes first, as FiltraContrato may have left one.
void TPreFaturamentoEquipamentos::CriaResumo()
{
    m_resumo->Close();
    m_resumo->SetFiltered(false);
    // Emissao is text here ("dd/MM", as ProcessaItem writes it) but a date in the contract set.
    m_resumo->FieldDefs() = {
        Def("FK_Empresas", ftInteger),       Def("NumeroContrato", ftString, 20),
        Def("FK_ContratoServico", ftInteger), Def("FK_Produto", ftString, 30),
        Def("DescricaoRed", ftString, 100),  Def("FK_Equipamento", ftString, 10),
        Num("QtdeControleContrato"),         Num("QtdeControleHorasXDias"),
        Num("QtdeControleOS"),               Num("QtdeControleSaida"),
        Num("QtdeControleUsado"),            Num("QtdeControleFaturar"),
        Num("PorcentagemDevolucao"),         Def("FK_OS", ftInteger),
        Def("FK_SaidaAcessorioItem", ftInteger), Def("FK_SaidaEquipamento", ftInteger),
        Def("fk_SaidaEquipamentoItem", ftInteger), Def("FK_EntradaEquipamento", ftInteger),
        Def("FK_UnidadeFisica", ftString, 5), Def("FK_LocalEstoque", ftInteger),
        Def("FK_CliFor", ftInteger),         Def("FK_TabPreco", ftInteger),
        Def("FK_Indice", ftString, 4),       Def("FK_CondPagto", ftInteger),
        Num("Qtde"),                         Num("PrUnitarioReal"),
        Num("PrecoUnitario"),                Def("TipoItem", ftString, 1),
        Num("TotalItem"),                    Def("Emissao", ftString, 10),
        Def("TipoFrete", ftString, 1),       Num("ValorFrete"),
        Num("VlrFixoMoeda"),                 Def("Nome", ftString, 60),
        Def("FK_EndCobranca", ftInteger),    Num("QtdeControleFaturado"),
        Def("DataEntradaMaquina", ftDate),   Def("FK_EndEntrega", ftInteger),
        Def("UnidadeControle", ftString, 3), Def("FK_ContatoCliFor", ftInteger),
        Def("DataSaidaMaquinaNota", ftDate), Def("DataSaidaMaquina", ftDate),
        Def("DataUltimoFaturamento", ftDate), Def("DadosCompleto", ftString, 1),
        Def("FK_ContratoServicoDesp", ftInteger), Num("PesoLiquido"),
        Num("PesoBruto"),                    Def("LocalEntrega", ftString, 100),
        Def("PeriodoCobranca", ftString, 10), Def("ItemOuDespesa", ftString, 1),
        Def("NumeroItem", ftInteger),        Def("SeuPedido", ftString, 20),
        Def("fk_ClasFiscal", ftInteger),     Def("GerarNotaSeparada", ftString, 1),
        Def("Descricao", ftString, 150),     Def("Faturado", ftInteger),
        Def("DtUltFaturamento", ftDate),     Def("NumItem", ftInteger),
        Def("FK_EndEntregaNota", ftInteger),
    };
    m_resumo->CreateDataSet();
}

// Same for the contract set, kept in contract-number order for the screen.
void TPreFaturamentoEquipamentos::CriaContratos()
{
    m_contratos->Close();
    m_contratos->SetFiltered(false);
    m_contratos->FieldDefs() = {
        Def("FK_ContratoServico", ftInteger), Def("FK_CliFor", ftInteger),
        Def("FK_CondPagto", ftInteger),       Def("FK_TabPreco", ftInteger),
        Def("FK_Indice", ftString, 4),        Def("Emissao", ftDate),
        Def("Hora", ftString, 5),             Def("TipoFrete", ftString, 1),
        Num("VlrFixoMoeda"),                  Def("FK_Empresas", ftInteger),
        Num("ValorFrete"),                    Def("Nome", ftString, 60),
        Def("NumeroContrato", ftString, 20),  Def("DataInicioValidade", ftDate),
        Def("DataFinalValidade", ftDate),     Def("FK_EndCobranca", ftInteger),
        Def("FK_EndEntrega", ftInteger),      Def("FK_ContatoCliFor", ftInteger),
        Def("LocalEntrega", ftString, 100),   Def("obs", ftString, 300),
        Def("SeuPedido", ftString, 20),       Def("GerarNotaSeparada", ftString, 1),
        Def("IdAgrupa", ftInteger),           Def("DiaFaturamento", ftString, 2),
        Def("DataFaturamento", ftDate),       Def("Selecionado", ftString, 1),
        Def("Alterado", ftString, 1),         Num("TotalContratoServico"),
        Def("FK_EndEntregaNota", ftInteger),
    };
    m_contratos->CreateDataSet();
    m_contratos->SetIndexFieldNames(QStringLiteral("NumeroContrato"));
}

// Same for the item set, kept in NumeroItem order; MontaTelaPreFaturamento recreates it before
// filling it.
void TPreFaturamentoEquipamentos::CriaItens()
{
    m_itens->Close();
    m_itens->SetFiltered(false);
    m_itens->FieldDefs() = {
        Def("FK_ContratoServico", ftInteger), Def("NumeroContrato", ftString, 20),
        Def("DescricaoRed", ftString, 100),   Def("Descricao", ftString, 150),
        Num("Qtde"),                          Num("PrUnitarioReal"),
        Def("FK_LocalEstoque", ftInteger),    Def("FK_UnidadeFisica", ftString, 5),
        Def("FK_Produto", ftString, 30),      Def("FK_Equipamento", ftString, 10),
        Def("TipoItem", ftString, 1),         Num("TotalItem"),
        Num("PrecoUnitario"),                 Num("QtdeControleUnitFaturar"),
        Num("QtdeControleFaturar"),           Def("UnidadeControle", ftString, 3),
        Def("Faturar", ftString, 18),         Def("DataUltimoFaturamento", ftDate),
        Def("DataSaida", ftDate),             Def("DataSaidaMaquinaNota", ftDate),
        Def("DataEntrada", ftDate),           Def("ProdutoSomadorNota", ftString, 30),
        Def("FK_SaidaEquipamento", ftInteger), Def("FK_EntradaEquipamento", ftInteger),
        Def("FK_SaidaEquipamentoItem", ftInteger), Num("PesoLiquido"),
        Num("PesoBruto"),                     Def("PeriodoCobranca", ftString, 10),
        Def("ItemOuDespesa", ftString, 1),    Def("NumeroItem", ftInteger),
        Def("fk_ClasFiscal", ftInteger),      Def("Faturado", ftInteger),
        Def("FK_OS", ftInteger),
    };
    m_itens->CreateDataSet();
    m_itens->SetIndexFieldNames(QStringLiteral("NumeroItem"));
}

// ---------------------------------------------------------------- rules

TPreFaturamentoEquipamentos::TQuantidade TPreFaturamentoEquipamentos::CalculaMaquina(const TMaquina& m)
{
    // Billing quantity of one machine exit line, chosen by the situation of its return record m.R:
    // "S" bills the time still out, "E" bills a return, and any other situation, including no
    // return row found, leaves both quantities at zero.
    TQuantidade q;
    q.Quantidade = TKxDecimal(0, 4);
    q.HorasXDias = TKxDecimal(0, 4);
    const bool mensal = m.TipoCalculo == QLatin1String("M");
    const QString situacao = m.R.Situacao.left(1);
    if (situacao == QLatin1String("S")) {
        qint64 dias;
        // First billing: from exit to billing date, one more day when the exit's motive is "S".
        // Exit on the 1st, billing on the 11th, motive "S": 10 + 1 = 11 days.
        if (!m.Dult.isValid()) {
            q.Periodo = kPrimeira;
            dias = Dias(m.Dfat, m.Dsai) + (m.MotivoSaida == QLatin1String("S") ? 1 : 0);
        } else {
            // Later billings count from the last billing date to the billing date.
            dias = Dias(m.Dfat, m.Dult);
        }
        // Factor 8 over the 11 days gives 88; with a service-order consumption of 95, Maior bills
        // 95, while monthly billing bills the factor alone.
        q.HorasXDias = Mult(m.Fator, TKxDecimal::FromInt(dias));
        q.Quantidade = mensal ? R4(m.Fator) : Maior(m.ConsumoOS, q.HorasXDias);
        return q;
    }
    if (situacao != QLatin1String("E"))
        return q;

    q.Periodo = kUltima;
    // Nothing is billed for a return whose entry already carries a billing date.
    if (m.R.DataFaturamento.isValid())
        return q;  // a return already billed
    const QDate dent = m.R.Data;
    // Days-based: from exit to the day after the return when never billed (both ends count), or
    // from the last billing to the return when that came earlier, else no days.
    if (!mensal) {
        qint64 base = 0;
        if (!m.Dult.isValid())
            base = Dias(m.Dsai, dent.addDays(1));
        else if (m.Dult < dent)
            base = Dias(dent, m.Dult);
        TKxDecimal valor = Mult(TKxDecimal::FromInt(base), m.Fator);
        // A return with motive "S" adds the devolution percentage of what the contract quantity
        // still holds: contract 240, 80 billed now, nothing used or accumulated, 50% gives 80 + 80
        // = 160. The remainder never goes below zero.
        if (m.R.Motivo == QLatin1String("S")) {
            TKxDecimal resto = m.QtdeContrato - (valor + m.Usado + m.Acumulado);
            if (resto.Sign() < 0)
                resto = TKxDecimal(0, 4);
            valor = R4(valor + Pct(resto, m.PercDev));
        }
        // The larger of that value and the consumptions read from the service orders and from the
        // return.
        q.Quantidade = Maior(Maior(valor, m.ConsumoOS), m.ConsumoEntrada);
    } else {
        // Monthly: one factor, plus for motive "S" the percentage of the contract quantity beyond
        // factor × days out, when the contract quantity exceeds it.
        TKxDecimal valor = R4(m.Fator);
        if (m.R.Motivo == QLatin1String("S")) {
            const TKxDecimal usado = Mult(m.Fator, TKxDecimal::FromInt(Dias(m.Dsai, dent.addDays(1))));
            if (m.QtdeContrato > usado)
                valor = R4(m.Fator + Pct(m.QtdeContrato - usado, m.PercDev));
        }
        q.Quantidade = valor;
    }
    // Motive "T" replaces what was computed above: days from the last billing to the return, or
    // from the exit with both ends counted, under the same consumption floor; one factor when
    // monthly.
    if (m.R.Motivo == QLatin1String("T")) {
        if (!mensal) {
            const qint64 d = m.Dult.isValid() ? Dias(m.Dult, dent) : Dias(m.Dsai, dent) + 1;
            q.Quantidade = Maior(Maior(Mult(m.Fator, TKxDecimal::FromInt(d)), m.ConsumoOS), m.ConsumoEntrada);
        } else {
            q.Quantidade = R4(m.Fator);
        }
        // A last billing after the return date marks the line as billed, with zero quantity and
        // the return date as its billing date.
        if (m.Dult.isValid() && m.Dult > dent) {
            q.Faturado = 1;
            q.Quantidade = TKxDecimal(0, 4);
            q.DataFaturado = dent;
        }
    }
    return q;
}

// Accessory pieces still out: days from the last billing, or from the exit plus one for motive
// "S", to the billing date, times factor and pieces; monthly counts one day. Exit on the 1st,
// billing on the 31st, motive "S", factor 1, 4 pieces: 31 × 1 × 4 = 124.
TKxDecimal TPreFaturamentoEquipamentos::CalculaAcessorioEmUso(const QDate& dfat, const QDate& dsai,
                                                              const QDate& dult, const QString& motivoSaida,
                                                              const QString& tipoCalculo, const TKxDecimal& fator,
                                                              const TKxDecimal& pecas)
{
    qint64 dias;
    if (dult.isValid())
        dias = Dias(dfat, dult);
    else
        dias = Dias(dfat, dsai) + (motivoSaida == QLatin1String("S") ? 1 : 0);
    if (tipoCalculo == QLatin1String("M"))
        dias = 1;
    return Mult(Mult(TKxDecimal::FromInt(dias), fator), pecas);
}

// Accessory pieces returned: days from exit to the day after return, or from the last billing to
// the return, times factor and pieces; monthly counts one day.
TKxDecimal TPreFaturamentoEquipamentos::CalculaAcessorioDevolvido(const QDate& dsai, const QDate& dult,
                                                                  const QDate& dent, const QString& motivoEntrada,
                                                                  int qtdeDias, const TKxDecimal& percDev,
                                                                  const QString& tipoCalculo,
                                                                  const TKxDecimal& fator, const TKxDecimal& pecas)
{
    // The stay counts both ends; with no return date it is one day.
    const qint64 estadia = dent.isValid() ? Dias(dent, dsai) + 1 : 1;
    TKxDecimal dias = TKxDecimal::FromInt(!dult.isValid() ? Dias(dsai, dent.addDays(1)) : Dias(dult, dent));
    // Motive "S" with contract days beyond the stay replaces the day count by the percentage of
    // the days left: contract 30 days, exit on the 1st, return on the 10th, stay 10, 50% of 20
    // gives 10 days.
    if (motivoEntrada == QLatin1String("S") && qtdeDias > estadia)
        dias = Pct(TKxDecimal::FromInt(qtdeDias - estadia), percDev);
    if (tipoCalculo == QLatin1String("M"))
        dias = TKxDecimal::FromInt(1);
    return Mult(Mult(dias, fator), pecas);
}

// Accessory pieces exchanged: days between the return and the last billing, or from the day after
// the return to the exit, times factor and pieces; monthly counts one day.
TKxDecimal TPreFaturamentoEquipamentos::CalculaAcessorioTrocado(const QDate& dsai, const QDate& dult,
                                                                const QDate& dent, const QString& tipoCalculo,
                                                                const TKxDecimal& fator, const TKxDecimal& pecas)
{
    qint64 dias = dult.isValid() ? Dias(dent, dult) : Dias(dent.addDays(1), dsai);
    if (tipoCalculo == QLatin1String("M"))
        dias = 1;
    return Mult(Mult(TKxDecimal::FromInt(dias), fator), pecas);
}

// Freight of one line. With exit type "1" or "2" only exit freight can apply, and only while the
// exit has no last billing; with any other exit type, entry type "2" applies to lines whose
// situation is "E". Type stays empty and value zero when neither applies.
TPreFaturamentoEquipamentos::TFrete TPreFaturamentoEquipamentos::CalculaFrete(
    const QString& tipoFreteSaida, const TKxDecimal& valorFreteSaida, const QString& tipoFreteEntrada,
    const TKxDecimal& valorFreteEntrada, const QString& situacao, const QDate& dult)
{
    TFrete frete;
    frete.Valor = TKxDecimal(0, 4);
    const QString saida = tipoFreteSaida.trimmed();
    if (saida == QLatin1String("1") || saida == QLatin1String("2")) {
        if (!dult.isValid()) {
            frete.Tipo = saida.left(1);
            frete.Valor = R4(valorFreteSaida);
        }
    } else if (tipoFreteEntrada.trimmed() == QLatin1String("2") && situacao == QLatin1String("E")) {
        // frete.Valor is still zero here, so the sum is the entry value rounded.
        frete.Valor = R4(frete.Valor + valorFreteEntrada);
        frete.Tipo = QStringLiteral("2");
    }
    return frete;
}

// Whether an expense of the given period is charged in a run whose machine period is
// periodoContrato.
bool TPreFaturamentoEquipamentos::CobraDespesa(const QString& periodoDespesa, const QString& periodoContrato)
{
    const QString p = periodoDespesa.trimmed().toUpper();
    // TODAS and PRIMEIRA are charged on every run here; MontaTelaPreFaturamento later drops
    // PRIMEIRA lines of contracts billed before.
    if (p == kTodas || p == kPrimeira)
        return true;
    if (p == QLatin1String("NAO") || p.isEmpty())
        return false;
    // Any other period, such as ULTIMA, is charged only when it equals the contract's current
    // period; p is uppercased to match the uppercase markers.
    return p == periodoContrato;
}

QString TPreFaturamentoEquipamentos::AlinhaDireita(const QString& texto, int largura)
{
    // Same right alignment as the general pre-invoicing.
    return TPreFaturamento::AlinhaDireita(texto, largura);
}

// ---------------------------------------------------------------- readings

TKxDecimal TPreFaturamentoEquipamentos::BuscaQtdeControleOS(qint64 contrato, const QString& equipamento,
                                                            const QDate& dfat)
{
    // Only the highest reading of OrdensAbertas.
    return OrdensAbertas(contrato, equipamento, dfat).first;
}

// The highest reading and the number of the machine's service orders closed
// by the billing date and not billed yet.
QPair<TKxDecimal, int> TPreFaturamentoEquipamentos::OrdensAbertas(qint64 contrato, const QString& equipamento,
                                                                  const QDate& dfat)
{
    // An aggregate without grouping returns one row even when no order matches; MAX is then null,
    // which Dec reads as zero, so a zero reading means no open order.
    const auto linhas = Seleciona(
        QStringLiteral("SELECT MAX(QTDECONTROLE), COUNT(*) FROM MANOS WHERE DATAFATURAMENTO IS NULL AND "
                       "DATAFECHAMENTO <= :D AND FK_CONTRATOSERVICO = :C AND FK_EQUIPAMENTO = :E"),
        {{QStringLiteral("D"), dfat}, {QStringLiteral("C"), contrato}, {QStringLiteral("E"), equipamento}});
    if (linhas.isEmpty())
        return {TKxDecimal(0, 4), 0};
    // The count is read as a key, so a null count would give 0.
    return {Dec(linhas.first().value(0)), int(Chave(linhas.first().value(1)))};
}

// The first return, by key, of an exit line among returns whose header status is '2'.
TPreFaturamentoEquipamentos::TEntrada TPreFaturamentoEquipamentos::BuscaEntradaEquipamento(
    qint64 saidaItem, const QString& motivoSaida, const QString& situacaoSaida, const QDate& dsai,
    const QDate& dult, const QDate& dfat)
{
    TEntrada r;
    r.QtdeControleEntrada = TKxDecimal(0, 4);
    const auto linhas = Seleciona(
        QStringLiteral("SELECT EE.PK_ENTRADAEQUIPAMENTO, EE.DATAENTRADA, EEI.SITUACAO, EEI.MOTIVO, "
                       "EEI.QTDECONTROLEENTRADA, EE.DATAFATURAMENTO FROM MANENTRADAEQUIPAMENTOITEM EEI "
                       "JOIN MANENTRADAEQUIPAMENTO EE ON (EE.PK_ENTRADAEQUIPAMENTO = EEI.FK_ENTRADAEQUIPAMENTO) "
                       "WHERE EE.STATUS = '2' AND EEI.FK_SAIDAEQUIPAMENTOITEM = :I ORDER BY EE.PK_ENTRADAEQUIPAMENTO"),
        {{QStringLiteral("I"), saidaItem}});
    // Without a return the result has no situation, so CalculaMaquina bills nothing; a last
    // billing later than the exit is still passed on as the billing date.
    if (linhas.isEmpty()) {
        if (dult.isValid() && (!dsai.isValid() || dult > dsai))
            r.DataFaturamento = dult;
        return r;
    }
    const kxsql::TRow& l = linhas.first();
    // The return date counts only for exits of motive "T" or situation "E"; other exits take the
    // billing date.
    r.Data = (motivoSaida == QLatin1String("T") || situacaoSaida == QLatin1String("E")) ? Data(l.value(1)) : dfat;
    r.Situacao = Txt(l.value(2)).left(1);
    r.Motivo = Txt(l.value(3));
    r.Entrada = Chave(l.value(0));
    // The reading at return, from which ProcessaItem derives the return's consumption.
    r.QtdeControleEntrada = Dec(l.value(4));
    r.DataFaturamento = Data(l.value(5));
    return r;
}

namespace {

// The exit date a returned line goes back to: a line that came back in an
// exchange follows the exchange to the exit before it (each step once). The
// statement gives, for the return line :K, the return line of the exchange
// and the date of the exit the line closes.
QDate DataSaidaOrigem(const QString& sql, qint64 chave)
{
    // Stops at a key of 0, at a key seen before, or when no row is found; the date kept is that of
    // the last row read, so a chain ending on a missing row keeps the previous step's date.
    QDate resultado;
    QVector<qint64> vistos;
    while (chave != 0 && !vistos.contains(chave)) {
        vistos << chave;
        const auto linhas = Seleciona(sql, {{QStringLiteral("K"), chave}});
        if (linhas.isEmpty())
            break;
        resultado = Data(linhas.first().value(1));
        chave = Chave(linhas.first().value(0));
    }
    return resultado;
}

} // namespace

// Equipment return lines, through the equipment exit line.
QDate TPreFaturamentoEquipamentos::DataSaidaOrigemEquipamento(qint64 entradaItem)
{
    return DataSaidaOrigem(
        QStringLiteral("SELECT SEI.FK_ENTRADAEQUIPAMENTOITEMTROCA, SE.DATASAIDA FROM MANENTRADAEQUIPAMENTOITEM EEI "
                       "JOIN MANENTRADAEQUIPAMENTO EE ON (EE.PK_ENTRADAEQUIPAMENTO = EEI.FK_ENTRADAEQUIPAMENTO) "
                       "JOIN MANSAIDAEQUIPAMENTOITEM SEI ON (SEI.PK_SAIDAEQUIPAMENTOITEM = EEI.FK_SAIDAEQUIPAMENTOITEM) "
                       "JOIN MANSAIDAEQUIPAMENTO SE ON (SE.PK_SAIDAEQUIPAMENTO = SEI.FK_SAIDAEQUIPAMENTO) "
                       "WHERE EEI.PK_ENTRADAEQUIPAMENTOITEM = :K"),
        entradaItem);
}

// Accessory return lines, through the accessory exit line.
QDate TPreFaturamentoEquipamentos::DataSaidaOrigemAcessorio(qint64 entradaAcessorioItem)
{
    return DataSaidaOrigem(
        QStringLiteral("SELECT SAI.FK_ENTRADAACESSORIOITEMTROCA, SE.DATASAIDA FROM MANENTRADAACESSORIOITEM EAI "
                       "JOIN MANENTRADAEQUIPAMENTO EE ON (EE.PK_ENTRADAEQUIPAMENTO = EAI.FK_ENTRADAEQUIPAMENTO) "
                       "JOIN MANSAIDAACESSORIOITEM SAI ON (SAI.PK_SAIDAACESSORIOITEM = EAI.FK_SAIDAACESSORIOITEM) "
                       "JOIN MANSAIDAEQUIPAMENTO SE ON (SE.PK_SAIDAEQUIPAMENTO = SAI.FK_SAIDAEQUIPAMENTO) "
                       "WHERE EAI.PK_ENTRADAACESSORIOITEM = :K"),
        entradaAcessorioItem);
}

// ---------------------------------------------------------------- processing

int TPreFaturamentoEquipamentos::Processa(const TFiltro& filtro)
{
    // One reading transaction for the whole run, not one per statement.
    kxsql::TTransacaoPropria leitura(ConexaoPreFat());
    // The summary must be built first, as the screen sets are derived from it.
    MontaPreFaturamento(filtro);
    MontaTelaPreFaturamento();
    leitura.Commit();
    // Contracts with at least one line to bill.
    return m_contratos->RecordCount();
}

void TPreFaturamentoEquipamentos::MontaPreFaturamento(const TFiltro& filtro)
{
    // Kept for the later steps: ProcessaItem, ProcessaItensOS, InsereContrato and
    // RemoveItemPreFaturamento read the billing date and company from it.
    m_filtro = filtro;
    // Headers of the previous run are dropped so only this run's contracts get screen rows.
    m_cabecalhos.clear();
    CriaResumo();
    CriaContratos();
    CriaItens();
    // Summary kept in contract-number order while it is built.
    m_resumo->SetIndexFieldNames(QStringLiteral("NumeroContrato"));

    // Contracts of the filter's company with the status and type shown; the client and
    // billing-kind conditions are appended below.
    QString sql = QStringLiteral(
        "SELECT CS.PK_CONTRATOSERVICO, CS.NUMERO, CS.FK_CLIFOR, CS.FK_CONTATOCLIFOR, CS.FK_INDICE, CS.FK_TABPRECO, "
        "CS.VLRFIXOMOEDA, CS.VALORFRETESAIDA, CS.TIPOFRETESAIDA, CS.FK_CONDPAGTO, CS.EMISSAO, "
        "CS.DATAINICIOVALIDADE, CS.DATAFINALVALIDADE, CS.LOCALENTREGA, CS.TOTALCONTRATOSERVICO, "
        "CS.TIPOFRETEENTRADA, CS.VALORFRETEENTRADA, CS.FK_EMPRESAS, CS.FK_ENDCOBRANCA, CS.FK_ENDENTREGA, "
        "CS.SEUPEDIDO, CS.GERARNOTASEPARADA, CS.TIPOCALCULO, CS.FK_ENDENTREGANOTA, CF.NOME "
        "FROM FATCONTRATOSERVICO CS JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = CS.FK_CLIFOR) "
        "WHERE CS.FK_STATUSCONTRATOSERVICO = 5 AND CS.TIPOCONTRATOSERVICO = 'C' AND CS.FK_EMPRESAS = :EMP");
    QVariantMap params{{QStringLiteral("EMP"), filtro.Empresa}};
    // A client of 0 means every client.
    if (filtro.Cliente != 0) {
        sql += QStringLiteral(" AND CS.FK_CLIFOR = :CLI");
        params.insert(QStringLiteral("CLI"), filtro.Cliente);
    }
    // Billing kinds P, F and D need a numeric day, else the run stops with an error before any
    // reading; D matches the next billing day, P and F the billing period; any other kind selects
    // contracts of kind 'O'.
    const QString tipo = filtro.TipoFaturamento.left(1).toUpper();
    if (tipo == QLatin1String("P") || tipo == QLatin1String("F") || tipo == QLatin1String("D")) {
        bool ok = false;
        const int dia = filtro.Dia.trimmed().toInt(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Informe o dia do Período !!!"));
        sql += tipo == QLatin1String("D") ? QStringLiteral(" AND CS.TIPOFATURAMENTO = 'D' AND CS.DIAPROXIMOFATURAMENTO = :DIA")
                                          : QStringLiteral(" AND CS.TIPOFATURAMENTO = '%1' AND CS.PERIODOFATURAMENTO = :DIA")
                                                .arg(tipo);
        params.insert(QStringLiteral("DIA"), dia);
    } else {
        sql += QStringLiteral(" AND CS.TIPOFATURAMENTO = 'O'");
    }
    // Key order fixes the order in which contracts are processed and numbered.
    sql += QStringLiteral(" ORDER BY CS.PK_CONTRATOSERVICO");

    const auto contratos = Seleciona(sql, params);
    for (const kxsql::TRow& l : contratos) {
        auto c = std::make_shared<TCabecalho>();
        c->Contrato = Chave(l.value(0));
        c->Numero = Txt(l.value(1));
        c->CliFor = Chave(l.value(2));
        c->Contato = Chave(l.value(3));
        c->Indice = Txt(l.value(4));
        c->TabPreco = Chave(l.value(5));
        c->VlrFixoMoeda = Dec(l.value(6));
        c->ValorFreteSaida = Dec(l.value(7));
        c->TipoFreteSaida = Txt(l.value(8));
        c->CondPagto = Chave(l.value(9));
        c->Emissao = Data(l.value(10));
        c->InicioValidade = Data(l.value(11));
        c->FinalValidade = Data(l.value(12));
        c->LocalEntrega = Txt(l.value(13));
        c->TipoFreteEntrada = Txt(l.value(15));
        c->ValorFreteEntrada = Dec(l.value(16));
        c->Empresa = Chave(l.value(17));
        c->EndCobranca = Chave(l.value(18));
        c->EndEntrega = Chave(l.value(19));
        c->SeuPedido = Txt(l.value(20));
        c->GerarNotaSeparada = Txt(l.value(21));
        c->TipoCalculo = Txt(l.value(22));
        c->EndEntregaNota = Chave(l.value(23));
        c->Nome = Txt(l.value(24));
        // Kept by key so MontaTelaPreFaturamento can make the contract row even when its first
        // line is an order item or an expense.
        m_cabecalhos.insert(c->Contrato, c);

        // The billing kind of this contract's expenses: that of its own last
        // machine line, every billing when it has none.
        m_periodoAtual = kTodas;
        // Lines of this contract only, for NumeraLinhas.
        m_linhasContrato.clear();
        // Only items marked to charge, in item-number order.
        const auto itens = Seleciona(
            QStringLiteral("SELECT CSI.QTDEDIAS, CSI.FATOR, CSI.QTDE, CSI.PRUNITARIOREAL, CSI.FK_PRODUTO, "
                           "CSI.PK_CONTRATOSERVICOITEM, P.DESCRICAORED, P.DESCRICAO, CSI.FK_UNIDADEFISICA, "
                           "CSI.NUMEROITEM, CSI.TIPOITEM, CSI.TOTALITEM, CSI.PRECOUNITARIO, "
                           "CSI.PORCENTAGEMDEVOLUCAO, P.FK_CLASFISCAL FROM FATCONTRATOSERVICOITEM CSI "
                           "JOIN FATPRODUTO P ON (CSI.FK_PRODUTO = P.PK_PRODUTO) "
                           "WHERE CSI.COBRAR = '1' AND CSI.FK_CONTRATOSERVICO = :C ORDER BY CSI.NUMEROITEM, "
                           "CSI.PK_CONTRATOSERVICOITEM"),
            {{QStringLiteral("C"), c->Contrato}});
        for (const kxsql::TRow& item : itens) {
            // Machines before accessories for each item; the last machine line read sets the
            // period the expenses are charged by.
            ProcessaItem(*c, item);
            ProcessaAcessorios(*c, item);
        }
        // Expenses come after all items so m_periodoAtual holds the period of the contract's last
        // machine line.
        ProcessaDespesas(*c);
        // Numbers the contract's lines before the next contract starts.
        NumeraLinhas();
    }
    // Later lookups in the summary go by machine.
    m_resumo->SetIndexFieldNames(QStringLiteral("FK_Equipamento"));
}

// The machine lines of one contract item (columns of the item query).
void TPreFaturamentoEquipamentos::ProcessaItem(const TCabecalho& c, const QVector<QVariant>& item)
{
    // Every date limit of this item comes from the filter's billing date.
    const QDate dfat = m_filtro.DataFaturamento;
    const qint64 qtdeDias = Chave(item.value(0));
    const TKxDecimal fator = Dec(item.value(1));
    // Contract quantity as days × factor: 30 × 8 = 240.
    const TKxDecimal qtdeContrato = Mult(TKxDecimal::FromInt(qtdeDias), fator);
    // Exit lines of the item up to the billing date, whose exit was not billed after it, and whose
    // exchange return, when there is one, has header status '2'.
    const auto saidas = Seleciona(
        QStringLiteral(
            "SELECT E.PK_EQUIPAMENTO, SE.PK_SAIDAEQUIPAMENTO, SE.DATASAIDA, SEI.SITUACAO, SE.DATAULTIMOFATURAMENTO, "
            "E.UNIDADECONTROLE, SEI.PK_SAIDAEQUIPAMENTOITEM, SEI.QTDECONTROLESAIDA, SEI.FK_EQUIPAMENTO, E.DESCRICAO, "
            "SEI.QTDECONTROLEUSADO, SEI.QTDECONTROLEFATURADO, SEI.QTDECONTROLEACUMULADO, SEI.FK_LOCALESTOQUE, "
            "SEI.MOTIVO, P.FK_CLASFISCAL, SEI.FK_ENTRADAEQUIPAMENTOITEMTROCA "
            "FROM MANSAIDAEQUIPAMENTO SE JOIN MANSAIDAEQUIPAMENTOITEM SEI ON (SEI.FK_SAIDAEQUIPAMENTO = "
            "SE.PK_SAIDAEQUIPAMENTO) JOIN MANEQUIPAMENTO E ON (E.PK_EQUIPAMENTO = SEI.FK_EQUIPAMENTO) "
            "JOIN FATPRODUTO P ON (P.PK_PRODUTO = SEI.FK_PRODUTO) "
            "LEFT JOIN MANENTRADAEQUIPAMENTOITEM TI ON (SEI.FK_ENTRADAEQUIPAMENTOITEMTROCA = TI.PK_ENTRADAEQUIPAMENTOITEM) "
            "LEFT JOIN MANENTRADAEQUIPAMENTO EE ON (TI.FK_ENTRADAEQUIPAMENTO = EE.PK_ENTRADAEQUIPAMENTO) "
            "WHERE SEI.FK_CONTRATOSERVICOITEM = :I AND SE.DATASAIDA <= :D AND ((SE.DATAULTIMOFATURAMENTO <= :D) "
            "OR (SE.DATAULTIMOFATURAMENTO IS NULL)) AND ((EE.STATUS = '2') OR (EE.STATUS IS NULL)) "
            "ORDER BY SEI.PK_SAIDAEQUIPAMENTOITEM"),
        {{QStringLiteral("I"), Chave(item.value(5))}, {QStringLiteral("D"), dfat}});
    for (const kxsql::TRow& s : saidas) {
        const QString equipamento = Txt(s.value(0));
        const TKxDecimal saida = Dec(s.value(7));
        const TKxDecimal usado = Dec(s.value(10));
        const QString motivoSaida = Txt(s.value(14));
        TMaquina m;
        m.TipoCalculo = c.TipoCalculo;
        m.Dfat = dfat;
        m.Dsai = Data(s.value(2));
        m.Dult = Data(s.value(4));
        m.MotivoSaida = motivoSaida;
        m.Fator = fator;
        m.QtdeContrato = qtdeContrato;
        m.PercDev = Dec(item.value(13));
        m.Usado = usado;
        m.Acumulado = Dec(s.value(12));
        // One query gives both the highest order reading and the number of open orders.
        const auto ordens = OrdensAbertas(c.Contrato, equipamento, dfat);
        const TKxDecimal osMax = ordens.first;
        // Consumption by service orders: highest reading less the exit reading and what was used;
        // exit 1000, used 50, reading 1200 gives 150. No reading gives zero.
        m.ConsumoOS = osMax.IsZero() ? TKxDecimal(0, 4) : R4(osMax - (saida + usado));
        m.R = BuscaEntradaEquipamento(Chave(s.value(6)), motivoSaida, Txt(s.value(3)), m.Dsai, m.Dult, dfat);
        // Consumption by the return reading, the same way; a return without reading gives a
        // negative value, which loses in Maior against any non-negative one.
        m.ConsumoEntrada = R4(m.R.QtdeControleEntrada - (saida + usado));
        const TQuantidade q = CalculaMaquina(m);
        // Lines with a return record set the expenses' period to their own; others reset it to
        // TODAS.
        if (m.R.Situacao == QLatin1String("S") || m.R.Situacao == QLatin1String("E"))
            m_periodoAtual = q.Periodo;
        else
            m_periodoAtual = kTodas;

        // A line still out that came in exchange shows on the note the date of the original exit.
        QDate substituida;
        if (m.R.Situacao == QLatin1String("S") && Chave(s.value(16)) != 0)
            substituida = DataSaidaOrigemEquipamento(Chave(s.value(16)));
        // An exchange exit never billed counts its exit date as last billing, so no exit freight
        // is charged on it and that date is recorded.
        QDate dult = m.Dult;
        if (motivoSaida == QLatin1String("T") && !dult.isValid())
            dult = m.Dsai;
        const TFrete frete = CalculaFrete(c.TipoFreteSaida, c.ValorFreteSaida, c.TipoFreteEntrada,
                                          c.ValorFreteEntrada, m.R.Situacao, dult);

        TKxClientDataSet* r = m_resumo.get();
        r->Append();
        PoeInt(r, "Faturado", q.Faturado);
        PoeInt(r, "FK_Empresas", c.Empresa);
        PoeInt(r, "FK_EndEntregaNota", c.EndEntregaNota);
        PoeInt(r, "FK_ContratoServico", c.Contrato);
        PoeTexto(r, "NumeroContrato", c.Numero);
        PoeInt(r, "FK_CliFor", c.CliFor);
        PoeTexto(r, "Nome", c.Nome);
        PoeInt(r, "FK_CondPagto", c.CondPagto);
        PoeInt(r, "FK_TabPreco", c.TabPreco);
        PoeTexto(r, "FK_Indice", c.Indice);
        PoeDec(r, "VlrFixoMoeda", c.VlrFixoMoeda);
        PoeTexto(r, "LocalEntrega", c.LocalEntrega);
        PoeInt(r, "FK_ContatoCliFor", c.Contato);
        PoeInt(r, "FK_EndCobranca", c.EndCobranca);
        PoeInt(r, "FK_EndEntrega", c.EndEntrega);
        PoeTexto(r, "SeuPedido", c.SeuPedido);
        PoeTexto(r, "GerarNotaSeparada", c.GerarNotaSeparada);
        // Emission day and month only, as text.
        PoeTexto(r, "Emissao", c.Emissao.isValid() ? c.Emissao.toString(QStringLiteral("dd/MM")) : QString());
        PoeTexto(r, "FK_Produto", Txt(item.value(4)));
        PoeTexto(r, "TipoItem", Txt(item.value(10)));
        PoeDec(r, "Qtde", Dec(item.value(2)));
        PoeDec(r, "PrUnitarioReal", Dec(item.value(3)));
        PoeDec(r, "PrecoUnitario", Dec(item.value(12)));
        PoeTexto(r, "FK_UnidadeFisica", Txt(item.value(8)));
        PoeInt(r, "NumeroItem", Chave(item.value(9)));
        PoeDec(r, "PorcentagemDevolucao", m.PercDev);
        PoeDec(r, "QtdeControleContrato", qtdeContrato);
        PoeTexto(r, "FK_Equipamento", equipamento);
        PoeInt(r, "FK_SaidaEquipamento", Chave(s.value(1)));
        PoeInt(r, "fk_SaidaEquipamentoItem", Chave(s.value(6)));
        PoeDec(r, "QtdeControleSaida", saida);
        PoeDec(r, "QtdeControleFaturado", Dec(s.value(11)));
        PoeDec(r, "QtdeControleUsado", usado);
        PoeInt(r, "FK_LocalEstoque", Chave(s.value(13)));
        PoeTexto(r, "UnidadeControle", Txt(s.value(5)));
        PoeInt(r, "fk_ClasFiscal", Chave(s.value(15)));
        // The item's short description followed by the machine's description.
        const QString descricao = Txt(item.value(6)) + QLatin1Char(' ') + Txt(s.value(9));
        PoeTexto(r, "DescricaoRed", descricao);
        PoeTexto(r, "Descricao", descricao);
        PoeInt(r, "FK_EntradaEquipamento", m.R.Entrada);
        // Unit real price × billed quantity, rounded to four places.
        PoeDec(r, "TotalItem", Mult(Dec(item.value(3)), q.Quantidade));
        PoeDec(r, "QtdeControleHorasXDias", q.HorasXDias);
        PoeDec(r, "QtdeControleOS", m.ConsumoOS);
        PoeDec(r, "QtdeControleFaturar", q.Quantidade);
        // Machine lines carry a weight of 1.
        PoeDec(r, "PesoLiquido", TKxDecimal::FromInt(1));
        PoeDec(r, "PesoBruto", TKxDecimal::FromInt(1));
        PoeTexto(r, "ItemOuDespesa", QStringLiteral("I"));
        // "S" marks computed machine and accessory lines; order items and expenses get "N". The
        // screen sorts by this field and takes freight only from "S" lines.
        PoeTexto(r, "DadosCompleto", QStringLiteral("S"));
        // No entry date while the machine is still out.
        PoeData(r, "DataEntradaMaquina", m.R.Situacao == QLatin1String("S") ? QDate() : m.R.Data);
        PoeData(r, "DataSaidaMaquina", m.Dsai);
        PoeData(r, "DataSaidaMaquinaNota", substituida.isValid() ? substituida : m.Dsai);
        // A line marked billed shows its return date; others the last billing, or the exit date
        // set above.
        PoeData(r, "DataUltimoFaturamento", q.Faturado == 1 ? q.DataFaturado : dult);
        PoeTexto(r, "TipoFrete", frete.Tipo);
        PoeDec(r, "ValorFrete", frete.Valor);
        r->Post();
        // Bookmark and machine for NumeraLinhas.
        m_linhasContrato.push_back({r->GetBookmark(), equipamento});

        // Order items are read only when open orders were counted for this machine.
        if (ordens.second > 0)
            ProcessaItensOS(c, equipamento);
    }
}

void TPreFaturamentoEquipamentos::ProcessaAcessorios(const TCabecalho& c, const QVector<QVariant>& item)
{
    const QDate dfat = m_filtro.DataFaturamento;
    const int qtdeDias = int(Chave(item.value(0)));
    const TKxDecimal fator = Dec(item.value(1));
    const TKxDecimal percDev = Dec(item.value(13));
    // Accessory exit lines of the item, limited by the billing date like the machine exits.
    const auto saidas = Seleciona(
        QStringLiteral("SELECT SAI.PK_SAIDAACESSORIOITEM, SAI.FK_PRODUTO, SAI.QTDESAIDA, SAI.FK_UNIDADEFISICA, "
                       "SAI.FK_LOCALESTOQUE, SAI.MOTIVO, SAI.SITUACAO, SAI.FK_ENTRADAACESSORIOITEMTROCA, "
                       "SE.PK_SAIDAEQUIPAMENTO, SE.DATASAIDA, SE.DATAULTIMOFATURAMENTO, P.PESOLIQUIDO, P.PESOBRUTO, "
                       "P.DESCRICAORED, P.DESCRICAO FROM MANSAIDAACESSORIOITEM SAI "
                       "JOIN MANSAIDAEQUIPAMENTO SE ON (SE.PK_SAIDAEQUIPAMENTO = SAI.FK_SAIDAEQUIPAMENTO) "
                       "JOIN FATPRODUTO P ON (P.PK_PRODUTO = SAI.FK_PRODUTO) "
                       "WHERE SAI.FK_CONTRATOSERVICOITEM = :I AND SE.DATASAIDA <= :D AND "
                       "((SE.DATAULTIMOFATURAMENTO <= :D) OR (SE.DATAULTIMOFATURAMENTO IS NULL)) "
                       "ORDER BY SAI.PK_SAIDAACESSORIOITEM"),
        {{QStringLiteral("I"), Chave(item.value(5))}, {QStringLiteral("D"), dfat}});
    for (const kxsql::TRow& s : saidas) {
        const qint64 saidaItem = Chave(s.value(0));
        const QDate dsai = Data(s.value(9));
        const QDate dult = Data(s.value(10));
        // An accessory that came in exchange shows the original exit date on the note.
        const QDate origem = Chave(s.value(7)) != 0 ? DataSaidaOrigemAcessorio(Chave(s.value(7))) : QDate();
        const QString situacaoSaida = Txt(s.value(6));

        // Every return of the exit line, billed or not.
        const auto entradas = Seleciona(
            QStringLiteral("SELECT EE.DATAENTRADA, EAI.MOTIVO, EAI.SITUACAO, EAI.QTDEENTRADA, EAI.DATAFATURAMENTO, "
                           "EE.PK_ENTRADAEQUIPAMENTO, EAI.PK_ENTRADAACESSORIOITEM FROM MANENTRADAACESSORIOITEM EAI "
                           "JOIN MANENTRADAEQUIPAMENTO EE ON (EE.PK_ENTRADAEQUIPAMENTO = EAI.FK_ENTRADAEQUIPAMENTO) "
                           "WHERE EAI.FK_SAIDAACESSORIOITEM = :S ORDER BY EAI.PK_ENTRADAACESSORIOITEM"),
            {{QStringLiteral("S"), saidaItem}});
        TKxDecimal devolvido(0, 4);
        // Total returned over all returns, including those already billed.
        for (const kxsql::TRow& e : entradas)
            devolvido = devolvido + Dec(e.value(3));

        // Appends one accessory line: pieces, billed quantity, return date (invalid while out) and
        // return header key (0 while out).
        auto insere = [&](const TKxDecimal& pecas, const TKxDecimal& quantidade, const QDate& dent, qint64 entrada) {
            TKxClientDataSet* r = m_resumo.get();
            r->Append();
            PoeInt(r, "FK_Empresas", c.Empresa);
            PoeInt(r, "FK_EndEntregaNota", c.EndEntregaNota);
            PoeInt(r, "FK_ContratoServico", c.Contrato);
            PoeTexto(r, "Nome", c.Nome);
            PoeTexto(r, "NumeroContrato", c.Numero);
            PoeInt(r, "FK_CliFor", c.CliFor);
            PoeTexto(r, "FK_Indice", c.Indice);
            PoeInt(r, "FK_CondPagto", c.CondPagto);
            PoeInt(r, "FK_TabPreco", c.TabPreco);
            PoeTexto(r, "Emissao", c.Emissao.isValid() ? c.Emissao.toString(QStringLiteral("dd/MM")) : QString());
            PoeDec(r, "VlrFixoMoeda", c.VlrFixoMoeda);
            PoeTexto(r, "LocalEntrega", c.LocalEntrega);
            PoeInt(r, "FK_ContatoCliFor", c.Contato);
            PoeInt(r, "FK_EndCobranca", c.EndCobranca);
            PoeInt(r, "FK_EndEntrega", c.EndEntrega);
            PoeTexto(r, "SeuPedido", c.SeuPedido);
            PoeTexto(r, "GerarNotaSeparada", c.GerarNotaSeparada);
            PoeTexto(r, "TipoItem", Txt(item.value(10)));
            PoeDec(r, "PrUnitarioReal", Dec(item.value(3)));
            PoeDec(r, "PrecoUnitario", Dec(item.value(12)));
            PoeInt(r, "NumeroItem", Chave(item.value(9)));
            PoeInt(r, "fk_ClasFiscal", Chave(item.value(14)));
            PoeDec(r, "PorcentagemDevolucao", percDev);
            PoeTexto(r, "FK_Produto", Txt(s.value(1)));
            PoeTexto(r, "DescricaoRed", Txt(s.value(13)));
            PoeTexto(r, "Descricao", Txt(s.value(14)));
            PoeDec(r, "TotalItem", Mult(Dec(item.value(3)), quantidade));
            PoeDec(r, "Qtde", pecas);
            PoeDec(r, "QtdeControleFaturar", quantidade);
            PoeInt(r, "FK_LocalEstoque", Chave(s.value(4)));
            PoeTexto(r, "FK_UnidadeFisica", Txt(s.value(3)));
            PoeInt(r, "FK_SaidaAcessorioItem", saidaItem);
            PoeInt(r, "FK_SaidaEquipamento", Chave(s.value(8)));
            PoeInt(r, "FK_EntradaEquipamento", entrada);
            PoeDec(r, "PesoLiquido", Dec(s.value(11)));
            PoeDec(r, "PesoBruto", Dec(s.value(12)));
            PoeData(r, "DataUltimoFaturamento", dult);
            PoeData(r, "DataEntradaMaquina", dent);
            PoeData(r, "DataSaidaMaquina", dsai);
            PoeData(r, "DataSaidaMaquinaNota", origem.isValid() ? origem : dsai);
            // Freight is computed with the exit line's situation, not the return's.
            const TFrete frete = CalculaFrete(c.TipoFreteSaida, c.ValorFreteSaida, c.TipoFreteEntrada,
                                              c.ValorFreteEntrada, situacaoSaida, dult);
            PoeTexto(r, "TipoFrete", frete.Tipo);
            PoeDec(r, "ValorFrete", frete.Valor);
            PoeTexto(r, "ItemOuDespesa", QStringLiteral("I"));
            PoeTexto(r, "DadosCompleto", QStringLiteral("S"));
            r->Post();
            m_linhasContrato.push_back({r->GetBookmark(), QString()});
        };

        // Pieces still out: exit quantity less every return; 10 out with returns of 3 and 2 leaves
        // 5, billed up to the billing date with no return date.
        const TKxDecimal fora = Dec(s.value(2)) - devolvido;
        if (fora.Sign() > 0) {
            insere(fora, CalculaAcessorioEmUso(dfat, dsai, dult, Txt(s.value(5)), c.TipoCalculo, fator, fora),
                   QDate(), 0);
        }
        for (const kxsql::TRow& e : entradas) {
            // Returns that carry a billing date are skipped.
            if (!Data(e.value(4)).isNull() && Data(e.value(4)).isValid())
                continue;  // billed already
            const QDate dent = Data(e.value(0));
            const TKxDecimal pecas = Dec(e.value(3));
            const QString situacao = Txt(e.value(2));
            if (situacao == QLatin1String("E")) {
                // A return on or before the last billing was covered by that billing.
                if (dult.isValid() && !(dult < dent))
                    continue;
                insere(pecas,
                       CalculaAcessorioDevolvido(dsai, dult, dent, Txt(e.value(1)), qtdeDias, percDev, c.TipoCalculo,
                                                 fator, pecas),
                       dent, Chave(e.value(5)));
            } else if (situacao == QLatin1String("T")) {
                // Exchanged pieces have no last-billing check; returns in any other situation make
                // no line.
                insere(pecas, CalculaAcessorioTrocado(dsai, dult, dent, c.TipoCalculo, fator, pecas), dent,
                       Chave(e.value(5)));
            }
        }
    }
}

// Items to charge of the machine's closed, unbilled orders, written as incomplete lines with the
// order item's own values.
void TPreFaturamentoEquipamentos::ProcessaItensOS(const TCabecalho& c, const QString& equipamento)
{
    const auto linhas = Seleciona(
        QStringLiteral("SELECT OS.PK_OS, OSI.FK_PRODUTO, OSI.FK_UNIDADEFISICA, OSI.FK_LOCALESTOQUE, OSI.QUANTIDADE, "
                       "OSI.TOTALITEM, OSI.PRUNITARIOREAL, OSI.PRECOUNITARIO, P.PRODUTOSERVICO, P.FK_CLASFISCAL, "
                       "P.DESCRICAORED, P.DESCRICAO, P.PESOLIQUIDO, P.PESOBRUTO, OS.FK_EQUIPAMENTO "
                       "FROM MANOS OS JOIN MANOSITEM OSI ON (OSI.FK_OS = OS.PK_OS) "
                       "JOIN FATPRODUTO P ON (P.PK_PRODUTO = OSI.FK_PRODUTO) "
                       "WHERE OS.DATAFATURAMENTO IS NULL AND OSI.FATURAR = '1' AND OS.DATAFECHAMENTO <= :D "
                       "AND OS.FK_CONTRATOSERVICO = :C AND OS.FK_EQUIPAMENTO = :E "
                       // An order billed by a note of its own is not billed again.
                       "AND NOT EXISTS (SELECT 1 FROM OSNOTALINK L JOIN NOTASAIDA NS ON "
                       "(NS.PK_PEDIDONOTA = L.FK_PEDIDONOTA) WHERE L.FK_OS = OS.PK_OS AND "
                       "COALESCE(NS.FK_NOTASAIDASTATUS, 0) NOT IN (4, 10)) "
                       "ORDER BY OS.PK_OS, OSI.PK_OSITEM"),
        {{QStringLiteral("D"), m_filtro.DataFaturamento},
         {QStringLiteral("C"), c.Contrato},
         {QStringLiteral("E"), equipamento}});
    for (const kxsql::TRow& l : linhas) {
        TKxClientDataSet* r = m_resumo.get();
        r->Append();
        // The filter's company, which the contract query already required of the contract.
        PoeInt(r, "FK_Empresas", m_filtro.Empresa);
        PoeInt(r, "FK_CliFor", c.CliFor);
        PoeTexto(r, "Nome", c.Nome);
        PoeInt(r, "FK_ContratoServico", c.Contrato);
        PoeTexto(r, "NumeroContrato", c.Numero);
        PoeTexto(r, "SeuPedido", c.SeuPedido);
        PoeInt(r, "FK_OS", Chave(l.value(0)));
        PoeTexto(r, "FK_Produto", Txt(l.value(1)));
        PoeTexto(r, "TipoItem", Txt(l.value(8)));
        PoeInt(r, "fk_ClasFiscal", Chave(l.value(9)));
        PoeTexto(r, "FK_Equipamento", Txt(l.value(14)));
        PoeTexto(r, "DescricaoRed", Txt(l.value(10)));
        PoeTexto(r, "Descricao", Txt(l.value(11)));
        PoeDec(r, "Qtde", Dec(l.value(4)));
        PoeDec(r, "PrUnitarioReal", Dec(l.value(6)));
        PoeDec(r, "PrecoUnitario", Dec(l.value(7)));
        PoeDec(r, "TotalItem", Dec(l.value(5)));
        PoeTexto(r, "FK_UnidadeFisica", Txt(l.value(2)));
        PoeInt(r, "FK_LocalEstoque", Chave(l.value(3)));
        PoeDec(r, "PesoLiquido", Dec(l.value(12)));
        PoeDec(r, "PesoBruto", Dec(l.value(13)));
        PoeTexto(r, "DadosCompleto", QStringLiteral("N"));
        r->Post();
        // The order's machine, so NumeraLinhas groups these items with the machine's line.
        m_linhasContrato.push_back({r->GetBookmark(), Txt(l.value(14))});
    }
}

// Expense lines of the contract, each with its total zeroed when its period is not charged this
// run.
void TPreFaturamentoEquipamentos::ProcessaDespesas(const TCabecalho& c)
{
    const auto linhas = Seleciona(
        QStringLiteral("SELECT CSD.PK_CONTRATOSERVICODESP, CSD.FK_PRODUTO, CSD.PRUNITARIOREAL, CSD.PRECOUNITARIO, "
                       "CSD.TOTALITEM, CSD.QTDE, CSD.TIPOITEM, CSD.FK_LOCALESTOQUE, CSD.FK_UNIDADEFISICA, "
                       "CSD.PERIODOCOBRANCA, P.FK_CLASFISCAL, P.DESCRICAORED, P.DESCRICAO, P.PESOLIQUIDO, P.PESOBRUTO "
                       "FROM FATCONTRATOSERVICODESP CSD JOIN FATPRODUTO P ON (P.PK_PRODUTO = CSD.FK_PRODUTO) "
                       "WHERE CSD.FK_CONTRATOSERVICO = :C ORDER BY CSD.PK_CONTRATOSERVICODESP"),
        {{QStringLiteral("C"), c.Contrato}});
    for (const kxsql::TRow& l : linhas) {
        const QString periodo = Txt(l.value(9)).toUpper();
        const bool cobra = CobraDespesa(periodo, m_periodoAtual);
        TKxClientDataSet* r = m_resumo.get();
        // Number after every summary row so far, across contracts; NumeraLinhas later gives the
        // line its NumItem.
        const int numero = r->RecordCount() + 1;
        r->Append();
        PoeInt(r, "NumeroItem", numero);
        PoeInt(r, "FK_Empresas", m_filtro.Empresa);
        PoeInt(r, "FK_CliFor", c.CliFor);
        PoeTexto(r, "Nome", c.Nome);
        PoeInt(r, "FK_ContratoServico", c.Contrato);
        PoeTexto(r, "NumeroContrato", c.Numero);
        PoeTexto(r, "SeuPedido", c.SeuPedido);
        PoeInt(r, "FK_ContratoServicoDesp", Chave(l.value(0)));
        PoeTexto(r, "FK_Produto", Txt(l.value(1)));
        PoeTexto(r, "TipoItem", Txt(l.value(6)));
        PoeInt(r, "FK_LocalEstoque", Chave(l.value(7)));
        PoeTexto(r, "FK_UnidadeFisica", Txt(l.value(8)));
        PoeDec(r, "Qtde", Dec(l.value(5)));
        PoeDec(r, "PrUnitarioReal", Dec(l.value(2)));
        PoeDec(r, "PrecoUnitario", Dec(l.value(3)));
        PoeInt(r, "fk_ClasFiscal", Chave(l.value(10)));
        PoeTexto(r, "DescricaoRed", Txt(l.value(11)));
        PoeTexto(r, "Descricao", Txt(l.value(12)));
        PoeDec(r, "PesoLiquido", Dec(l.value(13)));
        PoeDec(r, "PesoBruto", Dec(l.value(14)));
        // An uncharged expense keeps a zero total, which MontaTelaPreFaturamento skips.
        PoeDec(r, "TotalItem", cobra ? Dec(l.value(4)) : TKxDecimal(0, 4));
        PoeTexto(r, "ItemOuDespesa", QStringLiteral("D"));
        // Stored uppercase so the screen's comparison with PRIMEIRA matches.
        PoeTexto(r, "PeriodoCobranca", periodo);
        PoeTexto(r, "DadosCompleto", QStringLiteral("N"));
        r->Post();
        m_linhasContrato.push_back({r->GetBookmark(), QString()});
    }
}

// The contract's lines numbered downwards in the order of their machines:
// lines without a machine first, with the highest numbers.
void TPreFaturamentoEquipamentos::NumeraLinhas()
{
    TKxClientDataSet* r = m_resumo.get();
    // Text order, ties by bookmark: lines "", "10" and "2" sort in that order, since "10" < "2",
    // and get 3, 2 and 1.
    std::stable_sort(m_linhasContrato.begin(), m_linhasContrato.end(), [](const TLinha& a, const TLinha& b) {
        return a.Equipamento != b.Equipamento ? a.Equipamento < b.Equipamento : a.Marca < b.Marca;
    });
    int n = m_linhasContrato.size();
    for (const TLinha& l : std::as_const(m_linhasContrato)) {
        r->GotoBookmark(l.Marca);
        r->Edit();
        PoeInt(r, "NumItem", n--);
        r->Post();
    }
    // Emptied for the next contract.
    m_linhasContrato.clear();
}

// Screen row of a contract. Freight starts as type "1" and zero until MontaTelaPreFaturamento
// copies it from the contract's first complete line; the total starts at zero and grows with each
// line.
void TPreFaturamentoEquipamentos::InsereContrato(const TCabecalho& c)
{
    TKxClientDataSet* k = m_contratos.get();
    k->Append();
    PoeInt(k, "FK_EndEntregaNota", c.EndEntregaNota);
    PoeInt(k, "FK_ContratoServico", c.Contrato);
    PoeTexto(k, "NumeroContrato", c.Numero);
    PoeInt(k, "FK_CliFor", c.CliFor);
    PoeInt(k, "FK_CondPagto", c.CondPagto);
    PoeInt(k, "FK_Empresas", c.Empresa);
    PoeInt(k, "FK_TabPreco", c.TabPreco);
    PoeTexto(k, "FK_Indice", c.Indice);
    PoeDec(k, "VlrFixoMoeda", c.VlrFixoMoeda);
    PoeTexto(k, "Nome", c.Nome);
    PoeInt(k, "FK_EndCobranca", c.EndCobranca);
    PoeInt(k, "FK_EndEntrega", c.EndEntrega);
    PoeInt(k, "FK_ContatoCliFor", c.Contato);
    PoeTexto(k, "TipoFrete", QStringLiteral("1"));
    PoeDec(k, "ValorFrete", TKxDecimal(0, 4));
    PoeTexto(k, "LocalEntrega", c.LocalEntrega);
    PoeTexto(k, "SeuPedido", c.SeuPedido);
    PoeTexto(k, "GerarNotaSeparada", c.GerarNotaSeparada);
    PoeData(k, "DataInicioValidade", c.InicioValidade);
    PoeData(k, "DataFinalValidade", c.FinalValidade);
    // Emission and billing date both take the filter's billing date; the hour is the time of
    // processing.
    PoeData(k, "Emissao", m_filtro.DataFaturamento);
    PoeTexto(k, "Hora", QTime::currentTime().toString(QStringLiteral("HH:mm")));
    PoeTexto(k, "DiaFaturamento", m_filtro.Dia.trimmed());
    PoeData(k, "DataFaturamento", m_filtro.DataFaturamento);
    PoeDec(k, "TotalContratoServico", TKxDecimal(0, 4));
    PoeTexto(k, "Alterado", QStringLiteral("N"));
    PoeTexto(k, "Selecionado", QStringLiteral("0"));
    k->Post();
}

// Builds the screen's sets from the summary, contract by contract.
void TPreFaturamentoEquipamentos::MontaTelaPreFaturamento()
{
    TKxClientDataSet* r = m_resumo.get();
    TKxClientDataSet* k = m_contratos.get();
    TKxClientDataSet* it = m_itens.get();
    r->SetFiltered(false);
    // Within a contract, lines marked "N" (orders, expenses) come before "S" ones, each group in
    // NumItem order.
    r->SetIndexFieldNames(QStringLiteral("FK_ContratoServico;DadosCompleto;NumItem"));
    CriaItens();
    it->SetFiltered(false);

    // jaFaturado caches per contract whether any exit has a last billing; freteDefinido marks
    // contracts whose freight is set; linhaContrato keeps each contract's screen row.
    QHash<qint64, bool> jaFaturado;
    QHash<qint64, bool> freteDefinido;
    QHash<qint64, TKxBookmark> linhaContrato;
    for (r->First(); !r->Eof(); r->Next()) {
        // Lines with a zero or negative total, such as uncharged expenses and lines marked billed,
        // make no item.
        const TKxDecimal total = Valor(r, "TotalItem");
        if (total.Sign() <= 0)
            continue;
        const qint64 contrato = F(r, "FK_ContratoServico")->AsLargeInt();
        if (!jaFaturado.contains(contrato))
            jaFaturado.insert(contrato, TemUltimoFaturamentoSaidas(contrato));
        // PRIMEIRA lines are dropped for contracts billed before.
        if (Texto(r, "PeriodoCobranca") == kPrimeira && jaFaturado.value(contrato))
            continue;

        bool novo = false;
        if (!linhaContrato.contains(contrato)) {
            // Every contract with a line to bill gets its row, from its own
            // header when its lines are service-order items or expenses only.
            const auto c = m_cabecalhos.value(contrato);
            // Only contracts read by this run have headers.
            if (!c)
                continue;
            InsereContrato(*c);
            linhaContrato.insert(contrato, k->GetBookmark());
            novo = true;
        } else {
            k->GotoBookmark(linhaContrato.value(contrato));
        }
        k->Edit();
        PoeDec(k, "TotalContratoServico", Valor(k, "TotalContratoServico") + total);
        // Freight comes from the contract's first complete line only.
        if (Texto(r, "DadosCompleto") == QLatin1String("S") && !freteDefinido.value(contrato)) {
            freteDefinido.insert(contrato, true);
            Copia(r, k, "TipoFrete");
            Copia(r, k, "ValorFrete");
        }
        k->Post();

        it->Append();
        for (const char* campo : {"TipoItem", "FK_ContratoServico", "NumeroContrato", "FK_Produto", "FK_Equipamento",
                                  "FK_SaidaEquipamento", "FK_EntradaEquipamento", "DescricaoRed", "Descricao",
                                  "PrUnitarioReal", "PrecoUnitario", "TotalItem", "FK_LocalEstoque",
                                  "FK_UnidadeFisica", "fk_ClasFiscal", "UnidadeControle", "QtdeControleFaturar",
                                  "PesoLiquido", "PesoBruto", "PeriodoCobranca", "ItemOuDespesa", "Faturado",
                                  "DataSaidaMaquinaNota", "DataUltimoFaturamento", "FK_OS"})
            Copia(r, it, campo);
        // Fields whose names differ between the two sets.
        Copia(r, it, "fk_SaidaEquipamentoItem", "FK_SaidaEquipamentoItem");
        Copia(r, it, "DataSaidaMaquina", "DataSaida");
        Copia(r, it, "DataEntradaMaquina", "DataEntrada");
        PoeInt(it, "NumeroItem", F(r, "NumItem")->AsLargeInt());
        // A machine line bills one machine; service-order items and the other
        // lines keep their own quantity.
        const bool maquina = !Texto(r, "FK_Equipamento").isEmpty() && F(r, "FK_OS")->IsNull()
                             && F(r, "FK_SaidaAcessorioItem")->IsNull();
        // A machine line bills one unit; accessory, order and expense lines keep their quantity.
        const TKxDecimal qtde = maquina ? TKxDecimal::FromInt(1) : Valor(r, "Qtde");
        PoeDec(it, "Qtde", qtde);
        const TKxDecimal faturar = Valor(r, "QtdeControleFaturar");
        // Quantity per unit: 124 over 4 pieces gives 31. A zero quantity gives zero rather than a
        // division.
        PoeDec(it, "QtdeControleUnitFaturar", qtde.IsZero() ? TKxDecimal(0, 4) : faturar.Dividido(qtde, 4));
        // The billed quantity, or the quantity when nothing is billed, at two places with a
        // decimal comma: 88 gives "88,00".
        PoeTexto(it, "Faturar",
                 faturar.Sign() > 0 ? faturar.Rescaled(2).ToString().replace(QLatin1Char('.'), QLatin1Char(','))
                                    : qtde.Rescaled(2).ToString().replace(QLatin1Char('.'), QLatin1Char(',')));
        it->Post();

        // Freight lines only once per contract, on its first row, and only when none of its exits
        // has a last billing.
        if (novo && !jaFaturado.value(contrato))
            IncluiFretesContrato(contrato);
    }
    r->SetIndexFieldNames(QStringLiteral("FK_Equipamento"));
    k->First();
}

// ---------------------------------------------------------------- last billing and freight

namespace {

// The exits of the contract with a line of one of its items, found from the
// contract's exits (its index) rather than from every exit line.
const char* const kUltimoMaquinas =
    "SELECT MAX(SE.DATAULTIMOFATURAMENTO) FROM MANSAIDAEQUIPAMENTO SE WHERE SE.FK_CONTRATOSERVICO = :C AND EXISTS "
    "(SELECT 1 FROM MANSAIDAEQUIPAMENTOITEM SEI JOIN FATCONTRATOSERVICOITEM CSI ON (SEI.FK_CONTRATOSERVICOITEM = "
    "CSI.PK_CONTRATOSERVICOITEM) WHERE SEI.FK_SAIDAEQUIPAMENTO = SE.PK_SAIDAEQUIPAMENTO AND "
    "CSI.FK_CONTRATOSERVICO = :C)";
// Same for the accessory exit lines.
const char* const kUltimoAcessorios =
    "SELECT MAX(SE.DATAULTIMOFATURAMENTO) FROM MANSAIDAEQUIPAMENTO SE WHERE SE.FK_CONTRATOSERVICO = :C AND EXISTS "
    "(SELECT 1 FROM MANSAIDAACESSORIOITEM AI JOIN FATCONTRATOSERVICOITEM CSI ON (AI.FK_CONTRATOSERVICOITEM = "
    "CSI.PK_CONTRATOSERVICOITEM) WHERE AI.FK_SAIDAEQUIPAMENTO = SE.PK_SAIDAEQUIPAMENTO AND "
    "CSI.FK_CONTRATOSERVICO = :C)";

// The latest last-billing date from one of the statements above; with no exit MAX is null, so an
// invalid date.
QDate Ultimo(const char* sql, qint64 contrato)
{
    const auto l = Seleciona(QString::fromLatin1(sql), {{QStringLiteral("C"), contrato}});
    return l.isEmpty() ? QDate() : Data(l.first().value(0));
}

} // namespace

bool TPreFaturamentoEquipamentos::TemUltimoFaturamentoSaidas(qint64 contrato)
{
    return DataUltimoFaturamentoContrato(contrato).isValid();
}

// The later of the two dates, or whichever exists.
QDate TPreFaturamentoEquipamentos::DataUltimoFaturamentoContrato(qint64 contrato)
{
    const QDate maquinas = Ultimo(kUltimoMaquinas, contrato);
    const QDate acessorios = Ultimo(kUltimoAcessorios, contrato);
    if (!maquinas.isValid())
        return acessorios;
    if (!acessorios.isValid())
        return maquinas;
    return std::max(maquinas, acessorios);
}

// Freight value of the contract's entry ("Entrada") or, for any other tipo, its exit; only type
// "1" yields its value, other types give zero.
TKxDecimal TPreFaturamentoEquipamentos::ValorFreteContrato(qint64 contrato, const QString& tipo)
{
    const auto l = Seleciona(QStringLiteral("SELECT TIPOFRETESAIDA, VALORFRETESAIDA, TIPOFRETEENTRADA, "
                                            "VALORFRETEENTRADA FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = :C"),
                             {{QStringLiteral("C"), contrato}});
    if (l.isEmpty())
        return TKxDecimal(0, 4);
    if (tipo == QLatin1String("Entrada"))
        return Txt(l.first().value(2)) == QLatin1String("1") ? R4(Dec(l.first().value(3))) : TKxDecimal(0, 4);
    return Txt(l.first().value(0)) == QLatin1String("1") ? R4(Dec(l.first().value(1))) : TKxDecimal(0, 4);
}

// Appends the contract's freight items, entry then exit, to the item set; a zero freight adds no
// line.
void TPreFaturamentoEquipamentos::IncluiFretesContrato(qint64 contrato)
{
    struct TFreteLinha {
        const char* Tipo;
        const char* Produto;
        const char* Descricao;
    };
    const TFreteLinha fretes[] = {{"Entrada", "Z0015", "FRETE DE ENTRADA"}, {"Saida", "Z0014", "FRETE DE SAIDA"}};
    TKxClientDataSet* r = m_resumo.get();
    TKxClientDataSet* it = m_itens.get();
    TKxClientDataSet* k = m_contratos.get();
    for (const TFreteLinha& f : fretes) {
        const TKxDecimal v = ValorFreteContrato(contrato, QString::fromLatin1(f.Tipo));
        if (v.IsZero())
            continue;
        const QString produto = QString::fromLatin1(f.Produto);
        const auto p = Seleciona(QStringLiteral("SELECT PK_PRODUTO, FK_UNIDADEVENDA, FK_CLASFISCAL FROM FATPRODUTO "
                                                "WHERE PK_PRODUTO = :P"),
                                 {{QStringLiteral("P"), produto}});
        // A missing freight product stops the run, naming the contract of the current summary row.
        if (p.isEmpty())
            throw EKxError(QStringLiteral("-O produto de frete \"%1\" (%2) não está cadastrado; cadastre-o para "
                                          "processar o contrato %3.")
                               .arg(produto, QString::fromLatin1(f.Descricao), Texto(r, "NumeroContrato")));
        // After every line of the contract, computed or already shown.
        int linhas = 0;
        // Counts the contract's rows in both sets; 4 items and 5 summary rows give number 10.
        for (int i = 0; i < it->RecordCount(); ++i) {
            if (it->ValueAt(i, F(it, "FK_ContratoServico")->Index()).toLongLong() == contrato)
                ++linhas;
        }
        for (int i = 0; i < r->RecordCount(); ++i) {
            if (r->ValueAt(i, F(r, "FK_ContratoServico")->Index()).toLongLong() == contrato)
                ++linhas;
        }
        it->Append();
        // Type, contract number, period and dates come from the summary row the screen loop stands
        // on.
        Copia(r, it, "TipoItem");
        Copia(r, it, "NumeroContrato");
        Copia(r, it, "PeriodoCobranca");
        PoeInt(it, "FK_ContratoServico", contrato);
        PoeTexto(it, "FK_Produto", produto);
        PoeTexto(it, "DescricaoRed", QString::fromLatin1(f.Descricao));
        PoeTexto(it, "Descricao", QString::fromLatin1(f.Descricao));
        PoeInt(it, "NumeroItem", linhas + 1);
        PoeDec(it, "Qtde", TKxDecimal::FromInt(1));
        PoeDec(it, "PrUnitarioReal", v);
        PoeDec(it, "PrecoUnitario", v);
        PoeDec(it, "TotalItem", v);
        PoeTexto(it, "FK_UnidadeFisica", Txt(p.first().value(1)));
        PoeTexto(it, "UnidadeControle", Txt(p.first().value(1)));
        if (!p.first().value(2).isNull())
            PoeInt(it, "fk_ClasFiscal", Chave(p.first().value(2)));
        PoeDec(it, "QtdeControleFaturar", TKxDecimal::FromInt(1));
        PoeDec(it, "QtdeControleUnitFaturar", TKxDecimal::FromInt(1));
        PoeDec(it, "PesoLiquido", TKxDecimal(0, 4));
        PoeDec(it, "PesoBruto", TKxDecimal(0, 4));
        PoeTexto(it, "ItemOuDespesa", QStringLiteral("D"));
        PoeInt(it, "Faturado", 0);
        Copia(r, it, "DataUltimoFaturamento");
        Copia(r, it, "DataSaidaMaquina", "DataSaida");
        Copia(r, it, "DataEntradaMaquina", "DataEntrada");
        Copia(r, it, "DataSaidaMaquinaNota");
        const TKxDecimal faturar = Valor(r, "QtdeControleFaturar");
        // Faturar text comes from the summary row's billed quantity, not from this freight line's.
        PoeTexto(it, "Faturar", faturar.Rescaled(2).ToString().replace(QLatin1Char('.'), QLatin1Char(',')));
        it->Post();
        // Adds the freight to the contract's screen total.
        if (k->Locate(QStringLiteral("FK_ContratoServico"), contrato)) {
            k->Edit();
            PoeDec(k, "TotalContratoServico", Valor(k, "TotalContratoServico") + v);
            k->Post();
        }
    }
}

// ---------------------------------------------------------------- billing marks

void TPreFaturamentoEquipamentos::AtualizaSaidaFaturada(qint64 saida, qint64 saidaItem, const TKxDecimal& quantidade,
                                                        const QDate& data)
{
    // Marks an exit and one of its lines billed on data, and adds the billed quantity to the
    // line's used and billed counters, null counting as zero: used 50 plus 88 gives 138.
    TKxConnection* cx = ConexaoPreFat();
    kxsql::Exec(cx, QStringLiteral("UPDATE MANSAIDAEQUIPAMENTO SET DATAULTIMOFATURAMENTO = :D "
                                   "WHERE PK_SAIDAEQUIPAMENTO = :S"),
                {{QStringLiteral("D"), data}, {QStringLiteral("S"), saida}});
    kxsql::Exec(cx, QStringLiteral("UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = :D "
                                   "WHERE FK_SAIDAEQUIPAMENTO = :S AND PK_SAIDAEQUIPAMENTOITEM = :I"),
                {{QStringLiteral("D"), data}, {QStringLiteral("S"), saida}, {QStringLiteral("I"), saidaItem}});
    kxsql::Exec(cx, QStringLiteral("UPDATE MANSAIDAEQUIPAMENTOITEM SET "
                                   "QTDECONTROLEUSADO = COALESCE(QTDECONTROLEUSADO, 0) + :Q, "
                                   "QTDECONTROLEFATURADO = COALESCE(QTDECONTROLEFATURADO, 0) + :Q "
                                   "WHERE PK_SAIDAEQUIPAMENTOITEM = :I"),
                {{QStringLiteral("Q"), ParamDec(R4(quantidade))}, {QStringLiteral("I"), saidaItem}});
}

void TPreFaturamentoEquipamentos::AtualizaEntradaFaturada(qint64 entrada, const QDate& data)
{
    // Sets the billing date of a return header.
    kxsql::Exec(ConexaoPreFat(),
                QStringLiteral("UPDATE MANENTRADAEQUIPAMENTO SET DATAFATURAMENTO = :D WHERE PK_ENTRADAEQUIPAMENTO = :E"),
                {{QStringLiteral("D"), data}, {QStringLiteral("E"), entrada}});
}

void TPreFaturamentoEquipamentos::MarcaOSFaturadas(qint64 contrato, const QDate& data)
{
    // Every closed, unbilled order of the contract up to the date, for all its machines: the
    // orders OrdensAbertas counts machine by machine.
    kxsql::Exec(ConexaoPreFat(),
                QStringLiteral("UPDATE MANOS SET DATAFATURAMENTO = :D WHERE DATAFATURAMENTO IS NULL "
                               "AND DATAFECHAMENTO <= :D AND FK_CONTRATOSERVICO = :C"),
                {{QStringLiteral("D"), data}, {QStringLiteral("C"), contrato}});
}

void TPreFaturamentoEquipamentos::EncerraContrato(qint64 contrato)
{
    // Sets the contract's status to 3 only when none of its exit machine lines has situation 'S'
    // and the accessory quantity of its lines in situation 'S' sums to zero.
    kxsql::Exec(ConexaoPreFat(),
                QStringLiteral(
                    "UPDATE FATCONTRATOSERVICO SET FK_STATUSCONTRATOSERVICO = 3 WHERE PK_CONTRATOSERVICO = :C "
                    "AND (SELECT COUNT(*) FROM MANSAIDAEQUIPAMENTOITEM SEI JOIN MANSAIDAEQUIPAMENTO SE ON "
                    "(SE.PK_SAIDAEQUIPAMENTO = SEI.FK_SAIDAEQUIPAMENTO) WHERE SE.FK_CONTRATOSERVICO = :C "
                    "AND SEI.SITUACAO = 'S') = 0 "
                    "AND (SELECT COALESCE(SUM(SAI.QTDESAIDA), 0) FROM MANSAIDAACESSORIOITEM SAI JOIN "
                    "MANSAIDAEQUIPAMENTO SE ON (SE.PK_SAIDAEQUIPAMENTO = SAI.FK_SAIDAEQUIPAMENTO) "
                    "WHERE SE.FK_CONTRATOSERVICO = :C AND SAI.SITUACAO = 'S') = 0"),
                {{QStringLiteral("C"), contrato}});
}

// Writes the current row of the item set as a pre-invoicing record and returns its new key.
qint64 TPreFaturamentoEquipamentos::GravaResumoPreFaturamento(const QDateTime& dataFaturamento)
{
    TKxClientDataSet* it = m_itens.get();
    // The contract comes from the item row; the contract row is found only for its notes text.
    const qint64 contrato = F(it, "FK_ContratoServico")->AsLargeInt();
    try {
        QString obs;
        if (m_contratos->Locate(QStringLiteral("FK_ContratoServico"), contrato))
            obs = F(m_contratos.get(), "obs")->AsString();
        // New key from the sequence, taken before the insert.
        const auto chave = Seleciona(QStringLiteral("SELECT NEXT VALUE FOR FATPREFATURAMENTO FROM RDB$DATABASE"));
        const qint64 pk = Chave(chave.first().value(0));
        bool numerico = false;
        // The machine key is stored only when its text is a whole number; other text stores null.
        const qint64 equipamento = Texto(it, "FK_Equipamento").toLongLong(&numerico);
        kxsql::Exec(
            ConexaoPreFat(),
            QStringLiteral(
                "INSERT INTO FATPREFATURAMENTO (PK_PREFATURAMENTO, FK_CONTRATOSERVICO, FK_LOCALESTOQUE, "
                "FK_UNIDADEFISICA, FK_PRODUTO, DESCRICAO, FK_EQUIPAMENTO, QTDE, PRUNITARIOREAL, TIPOITEM, TOTALITEM, "
                "PRECOUNITARIO, QTDECONTROLEFATURAR, UNIDADECONTROLE, DATAULTIMOFATURAMENTO, DATASAIDAEQUIPAMENTO, "
                "DATAENTRADAEQUIPAMENTO, ITEMOUDESPESA, PERIODOCOBRANCA, QTDECONTROLEUNITFATURAR, DATAFATURAMENTO, "
                "OBS) VALUES (:PK, :C, :LE, :UN, :P, :DS, :EQ, :Q, :PR, :TI, :TT, :PU, :QF, :UC, :DU, :DSA, :DE, "
                ":ID, :PC, :QU, :DF, :OBS)"),
            {{QStringLiteral("PK"), pk},
             {QStringLiteral("C"), contrato},
             {QStringLiteral("LE"), F(it, "FK_LocalEstoque")->IsNull() ? QVariant() : QVariant(F(it, "FK_LocalEstoque")->AsLargeInt())},
             {QStringLiteral("UN"), Texto(it, "FK_UnidadeFisica")},
             {QStringLiteral("P"), Texto(it, "FK_Produto")},
             {QStringLiteral("DS"), Texto(it, "Descricao").left(100)},
             {QStringLiteral("EQ"), numerico ? QVariant(equipamento) : QVariant()},
             {QStringLiteral("Q"), ParamDec(Valor(it, "Qtde"))},
             {QStringLiteral("PR"), ParamDec(Valor(it, "PrUnitarioReal"))},
             {QStringLiteral("TI"), Texto(it, "TipoItem")},
             {QStringLiteral("TT"), ParamDec(Valor(it, "TotalItem"))},
             {QStringLiteral("PU"), ParamDec(Valor(it, "PrecoUnitario"))},
             {QStringLiteral("QF"), ParamDec(Valor(it, "QtdeControleFaturar"))},
             {QStringLiteral("UC"), Texto(it, "UnidadeControle")},
             {QStringLiteral("DU"), ParamData(DataDe(it, "DataUltimoFaturamento"))},
             {QStringLiteral("DSA"), ParamData(DataDe(it, "DataSaida"))},
             {QStringLiteral("DE"), ParamData(DataDe(it, "DataEntrada"))},
             {QStringLiteral("ID"), Texto(it, "ItemOuDespesa")},
             {QStringLiteral("PC"), Texto(it, "PeriodoCobranca")},
             {QStringLiteral("QU"), ParamDec(Valor(it, "QtdeControleUnitFaturar"))},
             {QStringLiteral("DF"), ParamData(dataFaturamento.date())},
             {QStringLiteral("OBS"), obs}});
        // Queued for VinculaPreFaturamentoItemNota.
        m_pendentes << pk;
        return pk;
    } catch (const EKxError&) {
        // Any library error comes back with the contract added, replacing the original message.
        throw EKxError(QStringLiteral("-Erro em: GravaResumoPreFaturamento\n\r\n\rContrato: %1").arg(contrato));
    }
}

// Links each queued pre-invoicing record to the note item, then empties the queue, so each note
// item gets the records stored since the previous call.
void TPreFaturamentoEquipamentos::VinculaPreFaturamentoItemNota(qint64 itemNota)
{
    for (qint64 pk : std::as_const(m_pendentes)) {
        kxsql::Exec(ConexaoPreFat(),
                    QStringLiteral("INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_PREFATURAMENTO, "
                                   "FK_ITEMNOTA) VALUES (NEXT VALUE FOR PREFATITEMNOTALINK, :P, :I)"),
                    {{QStringLiteral("P"), pk}, {QStringLiteral("I"), itemNota}});
    }
    m_pendentes.clear();
}

// ---------------------------------------------------------------- the screen's edits

void TPreFaturamentoEquipamentos::RemoveItemPreFaturamento()
{
    // Marks the current item's exit, exit line and return billed, on the filter's billing date or,
    // without one, the item's exit date; both writes go through one Grava call.
    TKxClientDataSet* it = m_itens.get();
    // No item, no change.
    if (it->IsEmpty())
        return;
    const qint64 saida = F(it, "FK_SaidaEquipamento")->AsLargeInt();
    const qint64 saidaItem = F(it, "FK_SaidaEquipamentoItem")->AsLargeInt();
    const qint64 entrada = F(it, "FK_EntradaEquipamento")->AsLargeInt();
    const TKxDecimal quantidade = Valor(it, "QtdeControleFaturar");
    const QDate data = m_filtro.DataFaturamento.isValid() ? m_filtro.DataFaturamento : DataDe(it, "DataSaida");
    kxsql::Grava(ConexaoPreFat(), [&] {
        AtualizaSaidaFaturada(saida, saidaItem, quantidade, data);
        AtualizaEntradaFaturada(entrada, data);
    });
}

// Recomputes the current contract's total from the item rows of that contract and marks it
// changed.
void TPreFaturamentoEquipamentos::TotalizaContrato()
{
    TKxClientDataSet* k = m_contratos.get();
    TKxClientDataSet* it = m_itens.get();
    if (k->IsEmpty())
        return;
    const qint64 contrato = F(k, "FK_ContratoServico")->AsLargeInt();
    const int campoContrato = F(it, "FK_ContratoServico")->Index();
    const int campoTotal = F(it, "TotalItem")->Index();
    TKxDecimal total(0, 4);
    for (int i = 0; i < it->RecordCount(); ++i) {
        if (it->ValueAt(i, campoContrato).toLongLong() == contrato)
            total = total + Dec(it->ValueAt(i, campoTotal));
    }
    k->Edit();
    PoeDec(k, "TotalContratoServico", total);
    PoeTexto(k, "Alterado", QStringLiteral("S"));
    k->Post();
}

TKxDecimal TPreFaturamentoEquipamentos::TotalLinha(const TKxDecimal& qtdeControleFaturar, const TKxDecimal& qtde,
                                                   const TKxDecimal& prUnitarioReal)
{
    // Billed quantity when positive, else quantity, times price: 88 × 2.5 = 220.
    return Mult(qtdeControleFaturar.Sign() > 0 ? qtdeControleFaturar : qtde, prUnitarioReal);
}

// Shows the items of the current contract; the summary follows by contract number, with quotes
// doubled in the filter text. With no contract the summary filter stays as it was.
void TPreFaturamentoEquipamentos::FiltraContrato()
{
    TKxClientDataSet* k = m_contratos.get();
    const qint64 contrato = k->IsEmpty() ? 0 : F(k, "FK_ContratoServico")->AsLargeInt();
    m_itens->SetFilter(QStringLiteral("FK_ContratoServico = '%1'").arg(contrato));
    m_itens->SetFiltered(true);
    if (!k->IsEmpty()) {
        QString numero = Texto(k, "NumeroContrato");
        numero.replace(QLatin1Char('\''), QStringLiteral("''"));
        m_resumo->SetFilter(QStringLiteral("NumeroContrato = '%1'").arg(numero));
        m_resumo->SetFiltered(true);
    }
}

// ---------------------------------------------------------------- stored pre-invoicing

QString TPreFaturamentoEquipamentos::NomeArquivo(const QString& pasta, const QString& componente, qint64 empresa)
{
    // "/x", "CDSResumo" and company 3 give "/x/CDSResumoEmp3.xml".
    return QDir(pasta).filePath(QStringLiteral("%1Emp%2.xml").arg(componente).arg(empresa));
}

// Beside the program when that folder takes files, else the user's data folder.
QString TPreFaturamentoEquipamentos::PastaArmazenamento()
{
    const QString programa = QCoreApplication::applicationDirPath();
    if (!programa.isEmpty() && QFileInfo(programa).isWritable())
        return programa;
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Creates the data folder when it is missing.
    QDir().mkpath(dados);
    return dados;
}

// Looks only at the contracts file; a readable file without rows counts as none stored.
bool TPreFaturamentoEquipamentos::ExisteArmazenado(const QString& pasta, qint64 empresa) const
{
    const QString arquivo = NomeArquivo(pasta, m_contratos->Name, empresa);
    if (!QFile::exists(arquivo))
        return false;
    TKxClientDataSet teste;
    try {
        TKxDataPacket::LoadFromFile(&teste, arquivo);
    } catch (const EKxError&) {
        return true;  // a damaged file is still one a new processing replaces
    }
    return !teste.IsEmpty();
}

// Saves each set whole, then restores its filter and position.
void TPreFaturamentoEquipamentos::Grava(const QString& pasta, qint64 empresa)
{
    for (TKxClientDataSet* ds : {m_contratos.get(), m_itens.get(), m_resumo.get()}) {
        const bool filtrado = ds->Filtered();
        const TKxBookmark marca = ds->GetBookmark();
        // Posts a pending edit, so the file holds it.
        ds->CheckBrowseMode();
        ds->SetFiltered(false);
        TKxDataPacket::SaveToFile(ds, NomeArquivo(pasta, ds->Name, empresa));
        ds->SetFiltered(filtrado);
        // Position restored only when the saved row still exists.
        if (marca != 0 && ds->BookmarkValid(marca))
            ds->GotoBookmark(marca);
    }
}

void TPreFaturamentoEquipamentos::Le(const QString& pasta, qint64 empresa)
{
    // Without the contracts file there is nothing to read.
    if (!QFile::exists(NomeArquivo(pasta, m_contratos->Name, empresa)))
        throw EKxError(QStringLiteral("-Nao existe pre-faturamento armazenada."));
    // All three read before any replaces the sets in hand.
    TKxClientDataSet contratos, itens, resumo;
    TKxDataPacket::LoadFromFile(&contratos, NomeArquivo(pasta, m_contratos->Name, empresa));
    TKxDataPacket::LoadFromFile(&itens, NomeArquivo(pasta, m_itens->Name, empresa));
    TKxDataPacket::LoadFromFile(&resumo, NomeArquivo(pasta, m_resumo->Name, empresa));
    // Filters dropped so every loaded row shows.
    for (TKxClientDataSet* ds : {m_contratos.get(), m_itens.get(), m_resumo.get()})
        ds->SetFiltered(false);
    TKxDataPacket::LoadFromFile(m_contratos.get(), NomeArquivo(pasta, m_contratos->Name, empresa));
    TKxDataPacket::LoadFromFile(m_itens.get(), NomeArquivo(pasta, m_itens->Name, empresa));
    TKxDataPacket::LoadFromFile(m_resumo.get(), NomeArquivo(pasta, m_resumo->Name, empresa));
    // Indexes reapplied on contracts and items after loading.
    m_contratos->SetIndexFieldNames(QStringLiteral("NumeroContrato"));
    m_itens->SetIndexFieldNames(QStringLiteral("NumeroItem"));
    m_contratos->First();
    if (!m_contratos->IsEmpty()) {
        // The filter's date, day and company come from the first contract, so later billing marks
        // use the stored run's date.
        m_filtro.DataFaturamento = DataDe(m_contratos.get(), "DataFaturamento");
        m_filtro.Dia = Texto(m_contratos.get(), "DiaFaturamento");
        m_filtro.Empresa = empresa;
    }
}

// The names here must stay those given in the constructor, which are the files Grava writes; a
// missing file is left alone.
void TPreFaturamentoEquipamentos::ApagaArmazenado(const QString& pasta, qint64 empresa)
{
    for (const char* nome : {"CDSPreFaturamento", "CDSPreFaturamentoItem", "CDSResumo"})
        QFile::remove(NomeArquivo(pasta, QString::fromLatin1(nome), empresa));
}
