// The queries of outgoing notes other than their numbering: note lists and
// look-ups, the income tax accumulated per day and client root, and the state
// consumer-invoice programme export. Every value from outside travels bound.
#include "notasaidadao.h"

#include "itemnotasaida.h"
#include "nota.h"
#include "notasaida.h"

#include "cooperador.h"
#include "empresa.h"
#include "kxdataset.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxvalues.h"
#include "runtimesession.h"

#include <QRegularExpression>

// Helpers of this file, in a named namespace: unity builds join sources.
namespace nsq {

// Receivable titles born of an outgoing note carry this origin.
constexpr int kOrigemNotaSaida = 215;

// Answers the key of the session's company, or 0 when the session's company dataset is closed or
// has no row. The list and the consumer-invoice export bind this value as :EMPRESA, so with no
// company they look up company 0.
int EmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// A text parameter compared with a column: cast, so that a value longer than
// the column is compared (and found different) instead of refused by the server.
QString Texto(const QString& nome)
{
    // For the name "SERIE" the text is "CAST(:SERIE AS VARCHAR(8191))"; the caller still binds the
    // plain string under that name.
    return QStringLiteral("CAST(:%1 AS VARCHAR(8191))").arg(nome);
}

// An invalid date binds as a null of date type, so the server still sees a date parameter. A
// comparison with null is never true, so a BETWEEN with an invalid bound finds no row.
QVariant Data(const QDate& data)
{
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDate));
}

// The note's own values the income-tax statements filter by.
struct TDadosNotaIR {
    // Empresa, Nota and CliFor come from the note's company, key and client fields. Emissao stays
    // an invalid date when the note has no emission date, and later binds as a null date.
    QVariant Empresa;
    QVariant Nota;
    QVariant CliFor;
    QDate Emissao;
};

// Every income-tax builder below goes through here, so a null note is refused before any text is
// built. Only the date part of the emission timestamp is kept, because the accumulation rows are
// compared by day.
TDadosNotaIR DadosIR(TNota* nota)
{
    if (!nota)
        throw EKxError(QStringLiteral("Nota não informada."));
    TDadosNotaIR dados;
    dados.Empresa = nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    dados.Nota = nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
    dados.CliFor = nota->GetFieldAsInteger(TPedidoNota::fk_clifor);
    if (!nota->IsFieldNull(TNota::dataEmissao))
        dados.Emissao = nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    return dados;
}

// The client root as the accumulation table keeps it: the first eight
// characters of the client's CPF column.
const QString kRaizCliente =
    QStringLiteral("(SELECT SUBSTRING(C.CPF FROM 1 FOR 8) FROM ALLCLIFOR C WHERE C.PK_CLIFOR = :CLIFOR)");

// The columns of the note list, as the screens show them, with the
// expression a condition on each compares.
enum class TTipoColuna { Texto, Inteiro, Decimal, Data };

struct TColunaLista {
    const char* Titulo;
    const char* Expressao;
    TTipoColuna Tipo;
};

// The order of this table is the column order of the note list. Titulo is both the alias the
// screens show and one of the names a filter may use. Tipo decides how Condicao checks and binds
// the filter's value.
const TColunaLista kColunasNotas[] = {
    {"Número", "PN.NUMERO", TTipoColuna::Texto},
    {"ID", "PN.PK_PEDIDONOTA", TTipoColuna::Inteiro},
    {"Total Geral", "PN.TOTALGERAL", TTipoColuna::Decimal},
    {"Data Emissão", "N.DATAEMISSAO", TTipoColuna::Data},
    {"Status", "ST.DESCRICAO", TTipoColuna::Texto},
    {"Código Cliente", "PN.FK_CLIFOR", TTipoColuna::Inteiro},
    {"Nome Cliente", "C.NOME", TTipoColuna::Texto},
    {"CPF/CNPJ", "C.CPF", TTipoColuna::Texto},
    {"Numero NFES", "NE.NUMERONFE", TTipoColuna::Texto},
    {"Série", "N.FK_SERIENOTA", TTipoColuna::Texto},
    {"Data Cancelamento", "NS.DATACANCELAMENTO", TTipoColuna::Data},
    {"Status NF-e", "COALESCE(NF.TEXTORETORNO, N.TEXTORETORNO)", TTipoColuna::Texto},
};

// A column by its caption or by the name of its expression ("NUMERO", "N.NUMERO").
const TColunaLista* ColunaDaLista(const QString& nome)
{
    // Surrounding blanks in the requested name are ignored.
    const QString procurado = nome.trimmed();
    for (const TColunaLista& coluna : kColunasNotas) {
        // Titles are UTF-8 because they carry accents. Expressions are plain ASCII.
        const QString titulo = QString::fromUtf8(coluna.Titulo);
        const QString expressao = QString::fromLatin1(coluna.Expressao);
        // The part after the first dot: "PN.PK_PEDIDONOTA" gives "PK_PEDIDONOTA". With no dot,
        // indexOf answers -1 and mid(0) keeps the whole expression.
        const QString semTabela = expressao.mid(expressao.indexOf(QLatin1Char('.')) + 1);
        // Each entry is tried in table order and the first one that matches wins. For example,
        // "numero" fails against "Número" and "PN.NUMERO", but equals "NUMERO" ignoring case.
        if (procurado.compare(titulo, Qt::CaseInsensitive) == 0 ||
            procurado.compare(expressao, Qt::CaseInsensitive) == 0 ||
            procurado.compare(semTabela, Qt::CaseInsensitive) == 0)
            return &coluna;
    }
    // A null answer makes Condicao refuse the filter; nothing is guessed.
    return nullptr;
}

// Maps the comparison to its SQL operator, with blanks on both sides so it can sit between the
// column and the parameter. STARTING WITH and CONTAINING are Firebird operators, and CONTAINING
// already ignores case.
QString Operador(TNotaSaidaDAO::TComparacaoFiltro comparacao)
{
    switch (comparacao) {
    case TNotaSaidaDAO::cfIgual:
        return QStringLiteral(" = ");
    case TNotaSaidaDAO::cfDiferente:
        return QStringLiteral(" <> ");
    case TNotaSaidaDAO::cfMenor:
        return QStringLiteral(" < ");
    case TNotaSaidaDAO::cfMaior:
        return QStringLiteral(" > ");
    case TNotaSaidaDAO::cfMenorIgual:
        return QStringLiteral(" <= ");
    case TNotaSaidaDAO::cfMaiorIgual:
        return QStringLiteral(" >= ");
    case TNotaSaidaDAO::cfIniciaCom:
        return QStringLiteral(" STARTING WITH ");
    case TNotaSaidaDAO::cfContem:
        return QStringLiteral(" CONTAINING ");
    }
    // Only reached by a value outside the enum; such a value compares with equality.
    return QStringLiteral(" = ");
}

// One condition of the list with its value checked for the column's type and bound.
QString Condicao(const TNotaSaidaDAO::TFiltroNotaSaida& filtro, const QString& parametro, QVariantMap& params)
{
    // The column is resolved first, so an unknown name is refused before its value is looked at.
    const TColunaLista* coluna = ColunaDaLista(filtro.Coluna);
    if (!coluna)
        throw EKxError(QStringLiteral("-Coluna desconhecida no filtro das notas: ") + filtro.Coluna);
    const QString titulo = QString::fromUtf8(coluna->Titulo);
    const QString expressao = QString::fromLatin1(coluna->Expressao);
    // Prefix and containment only make sense on text. The numeric and date branches refuse them.
    const bool porTexto =
        filtro.Comparacao == TNotaSaidaDAO::cfIniciaCom || filtro.Comparacao == TNotaSaidaDAO::cfContem;
    // One message serves every type mismatch and quotes the caption and the value as given.
    const QString invalido = QStringLiteral("-Valor inválido para a coluna \"%1\" do filtro das notas: %2")
                                 .arg(titulo, filtro.Valor.toString());

    switch (coluna->Tipo) {
    case TTipoColuna::Texto: {
        // The value is upper-cased here and the column is wrapped in UPPER. For example, "silva"
        // with cfIniciaCom becomes "UPPER(C.NOME) STARTING WITH CAST(:FILTRO1 AS VARCHAR(8191))"
        // bound to "SILVA". Any value is accepted for text, because it is only ever bound.
        params.insert(parametro, filtro.Valor.toString().toUpper());
        return QStringLiteral("UPPER(") + expressao + QLatin1Char(')') + Operador(filtro.Comparacao) + Texto(parametro);
    }
    case TTipoColuna::Inteiro: {
        // At most 18 digits, so toLongLong cannot overflow a 64-bit integer; the smallest 19-digit
        // number is already larger than most of its range. A sign is allowed, and blanks only
        // around the value.
        static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,18}$"));
        const QString valor = filtro.Valor.toString().trimmed();
        if (porTexto || !inteiro.match(valor).hasMatch())
            throw EKxError(invalido);
        // Bound as a 64-bit integer, not as the text the user typed.
        params.insert(parametro, valor.toLongLong());
        return expressao + Operador(filtro.Comparacao) + QLatin1Char(':') + parametro;
    }
    case TTipoColuna::Decimal: {
        TKxDecimal valor;
        // A comma is taken as the decimal separator, and any dots are then thousand separators.
        // "1.234,56" becomes "1234,56" and then "1234.56". A text with no comma, such as
        // "1234.56", is parsed as it stands.
        QString texto = filtro.Valor.toString().trimmed();
        if (texto.contains(QLatin1Char(','))) {
            texto.remove(QLatin1Char('.'));
            texto.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        if (porTexto || !TKxDecimal::TryParse(texto, &valor))
            throw EKxError(invalido);
        // Bound as the decimal's canonical text and cast on the server, so the comparison is made
        // at NUMERIC(18,4) rather than in floating point.
        params.insert(parametro, valor.ToString());
        return expressao + Operador(filtro.Comparacao) + QStringLiteral("CAST(:%1 AS NUMERIC(18,4))").arg(parametro);
    }
    case TTipoColuna::Data: {
        // A QDate value is used directly. Any other type is parsed from its text, so
        // "31/12/2024"-style input from a screen is accepted when KxTryStrToDate accepts it. A
        // QDate that is itself invalid is refused without trying its text.
        QDate data = filtro.Valor.typeId() == QMetaType::QDate ? filtro.Valor.toDate() : QDate();
        if (!data.isValid() && filtro.Valor.typeId() != QMetaType::QDate)
            KxTryStrToDate(filtro.Valor.toString(), &data);
        if (porTexto || !data.isValid())
            throw EKxError(invalido);
        params.insert(parametro, data);
        return expressao + Operador(filtro.Comparacao) + QStringLiteral("CAST(:%1 AS DATE)").arg(parametro);
    }
    }
    // Reached only if Tipo holds a value outside the enum.
    throw EKxError(invalido);
}

// The header columns of a note to copy, shared by the cancelled-note list.
const QString kColunasCopia = QStringLiteral(
    "C.NOME AS \"Nome Cliente\", N.DATAEMISSAO AS \"Data Emissão\", PN.NUMERO AS \"Número\", N.FK_SERIENOTA, "
    "N.VIATRANSPORT, NS.FK_ENDENTREGA, PN.FK_ENDCOMERCIAL, PN.PK_PEDIDONOTA, PN.FK_EMPRESA, PN.FK_TRANSP, "
    "PN.DESDOBRAMENTOIPI, PN.FK_CONDPAGTO, PN.VLRFRETE, PN.TIPOFRETE, PN.FK_OPERNOTA, PN.PERCDESCONTO, "
    "PN.PERCENCARGOFINAN, C.PK_CLIFOR");

// Inner joins: a key shows up only when it has a header, a note row and an outgoing-note row. The
// text ends with a blank so the next join or WHERE can be appended directly.
const QString kNotaSaidaJoin = QStringLiteral("FROM PEDIDONOTA PN "
                                              "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                              "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA ");

// Opens the command and answers whether it gave at least one row. The query is released when this
// returns.
bool TemLinha(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    return !query->IsEmpty();
}

} // namespace nsq

// --- lists and look-ups

TSqlComando TNotaSaidaDAO::SqlNotasSaida(const QVector<TFiltroNotaSaida>& filtro)
{
    // The list is built from kColunasNotas, so adding a column to that table adds it both to the
    // SELECT and to the names a filter may use.
    TSqlComando comando;
    QStringList colunas;
    for (const nsq::TColunaLista& coluna : nsq::kColunasNotas)
        colunas << QString::fromLatin1(coluna.Expressao) + QStringLiteral(" AS \"") + QString::fromUtf8(coluna.Titulo) +
                       QLatin1Char('"');
    // The other joins are LEFT, so a note with no status, client or NF-e row still appears, with
    // nulls in those columns.
    comando.Sql = QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QLatin1Char(' ') +
                  nsq::kNotaSaidaJoin +
                  QStringLiteral("LEFT JOIN NOTASAIDASTATUS ST ON ST.PK_NOTASAIDASTATUS = NS.FK_NOTASAIDASTATUS "
                                 "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
                                 "LEFT JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                 // The authority's last answer (or why the note was not sent)
                                 // is kept with the NF-e, not with the note.
                                 "LEFT JOIN NFE NF ON NF.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                 "WHERE PN.FK_EMPRESA = :EMPRESA");
    // The session's company, not one passed in; with no active company this is 0.
    comando.Params.insert(QStringLiteral("EMPRESA"), nsq::EmpresaSessao());

    // A user with no salesman record, or whose record does not ask for it, sees every note of the
    // company.
    TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador();
    if (usuario && usuario->FiltraPelaCarteira()) {
        // Only the clients in the portfolio of the salesmen this user is.
        comando.Sql += QStringLiteral(" AND PN.FK_CLIFOR IN (SELECT VC.FK_CLIFOR FROM FATVENDEDORCLIENTE VC "
                                      "INNER JOIN ALLCLIFOR V ON V.PK_CLIFOR = VC.FK_VENDEDOR "
                                      "WHERE V.FK_COOPERADORVENDEDOR = :COOPERADOR)");
        comando.Params.insert(QStringLiteral("COOPERADOR"), usuario->Id());
    }

    // Each condition gets its own parameter, FILTRO1, FILTRO2 and so on, following the order of
    // the vector. A refused condition throws out of here, so no partly filtered command is
    // returned.
    for (int i = 0; i < filtro.size(); ++i)
        comando.Sql +=
            QStringLiteral(" AND ") + nsq::Condicao(filtro[i], QStringLiteral("FILTRO%1").arg(i + 1), comando.Params);
    // NUMERO is text, so the order is textual; zero-padded numbers still sort as numbers.
    comando.Sql += QStringLiteral(" ORDER BY PN.NUMERO");
    return comando;
}

// Takes no parameters; each status once, by key.
TSqlComando TNotaSaidaDAO::SqlStatusNotaSaida()
{
    return {QStringLiteral("SELECT PK_NOTASAIDASTATUS, DESCRICAO FROM NOTASAIDASTATUS ORDER BY PK_NOTASAIDASTATUS"),
            {}};
}

// Answers the dataset already open; the caller owns it through the unique_ptr.
std::unique_ptr<TKxDataSet> TNotaSaidaDAO::GetStatusNotaSaida()
{
    std::unique_ptr<TKxDataSet> query = SqlStatusNotaSaida().CriaQuery();
    query->Open();
    return query;
}

// Notes in status 1 or 9 of the company's series, with the client's name. The constant "Imp"
// column comes back as 0 on every row.
TSqlComando TNotaSaidaDAO::SqlNotasParaImpressao(int empresa, const QString& serie, int clienteIni, int clienteFim,
                                                 const QDate& dataIni, const QDate& dataFim)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT 0 AS \"Imp\", PN.PK_PEDIDONOTA, PN.DATAGERACAO, PN.HORAGERACAO, "
                                 "PN.FK_CLIFOR, C.NOME ") +
                  nsq::kNotaSaidaJoin +
                  QStringLiteral("LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
                                 "WHERE PN.FK_EMPRESA = :EMPRESA AND N.FK_SERIENOTA = ") +
                  nsq::Texto(QStringLiteral("SERIE")) + QStringLiteral(" AND NS.FK_NOTASAIDASTATUS IN (1, 9)");
    // EMPRESA and SERIE are always bound. The range parameters are bound only when their condition
    // is appended, so every name in the text has a value.
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    comando.Params.insert(QStringLiteral("SERIE"), serie);
    // A bound left out (invalid date, client 0) leaves that end open: a range
    // from a date with no end would otherwise find nothing.
    if (dataIni.isValid()) {
        comando.Sql += QStringLiteral(" AND PN.DATAGERACAO >= :DATAINI");
        comando.Params.insert(QStringLiteral("DATAINI"), dataIni);
    }
    if (dataFim.isValid()) {
        comando.Sql += QStringLiteral(" AND PN.DATAGERACAO <= :DATAFIM");
        comando.Params.insert(QStringLiteral("DATAFIM"), dataFim);
    }
    if (clienteIni != 0) {
        comando.Sql += QStringLiteral(" AND PN.FK_CLIFOR >= :CLIENTEINI");
        comando.Params.insert(QStringLiteral("CLIENTEINI"), clienteIni);
    }
    if (clienteFim != 0) {
        comando.Sql += QStringLiteral(" AND PN.FK_CLIFOR <= :CLIENTEFIM");
        comando.Params.insert(QStringLiteral("CLIENTEFIM"), clienteFim);
    }
    // By key, that is, in the order the notes were created.
    comando.Sql += QStringLiteral(" ORDER BY PN.PK_PEDIDONOTA");
    return comando;
}

// Notes in status 1 or 10 are left out of the maximum.
QDate TNotaSaidaDAO::GetDataLimiteSerie(int empresa, const QString& serie)
{
    const TSqlComando comando{QStringLiteral("SELECT MAX(N.DATAEMISSAO) AS \"DtLimite\" ") + nsq::kNotaSaidaJoin +
                                  QStringLiteral("WHERE PN.FK_EMPRESA = :EMPRESA AND N.FK_SERIENOTA = ") +
                                  nsq::Texto(QStringLiteral("SERIE")) +
                                  QStringLiteral(" AND NS.FK_NOTASAIDASTATUS NOT IN (1, 10)"),
                              {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serie}}};
    // MAX gives one row with null when no note qualifies, and that becomes an invalid QDate.
    const QVariant valor = comando.PrimeiroValor();
    return valor.isValid() && !valor.isNull() ? valor.toDate() : QDate();
}

// Status 4 notes of the company with their copy columns, by client name. An invalid bound binds
// null and finds nothing; see Data.
TSqlComando TNotaSaidaDAO::SqlNotasCanceladasPeriodo(int empresa, const QDate& dataIni, const QDate& dataFim)
{
    return {QStringLiteral("SELECT ") + nsq::kColunasCopia + QLatin1Char(' ') + nsq::kNotaSaidaJoin +
                QStringLiteral("INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
                               "WHERE PN.FK_EMPRESA = :EMPRESA AND NS.FK_NOTASAIDASTATUS = 4 "
                               "AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM ORDER BY C.NOME"),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("DATAINI"), nsq::Data(dataIni)},
             {QStringLiteral("DATAFIM"), nsq::Data(dataFim)}}};
}

TSqlComando TNotaSaidaDAO::SqlNotasARenumerar(int empresa, const QString& serie, const QDate& emissao,
                                              bool somenteContratos)
{
    // The series is trimmed before binding. The emission timestamp is cast to a date so that every
    // note of the day matches, whatever its time.
    TSqlComando comando{
        QStringLiteral(
            "SELECT DISTINCT pn.PK_PEDIDONOTA, pn.NUMERO, n.DATAEMISSAO, cf.NOME, pn.TOTALGERAL "
            "FROM NOTASAIDA ns "
            "JOIN PEDIDONOTA pn ON pn.PK_PEDIDONOTA = ns.PK_PEDIDONOTA "
            "JOIN NOTA n ON n.PK_PEDIDONOTA = ns.PK_PEDIDONOTA "
            "LEFT JOIN ALLCLIFOR cf ON cf.PK_CLIFOR = pn.FK_CLIFOR "
            "WHERE ns.FK_NOTASAIDASTATUS = 2 AND pn.FK_EMPRESA = :EMPRESA AND n.FK_SERIENOTA = :SERIE "
            "AND CAST(n.DATAEMISSAO AS DATE) = :EMISSAO "
            // What the authority received keeps its number and date.
            "AND COALESCE(TRIM(n.NUMERORECIBO), '') = '' AND COALESCE(TRIM(n.NUMPROTOCOLOREC), '') = '' "
            "AND NOT EXISTS (SELECT 1 FROM NFE e WHERE e.PK_PEDIDONOTA = ns.PK_PEDIDONOTA AND "
            "(COALESCE(TRIM(e.NUMERORECIBO), '') <> '' OR COALESCE(TRIM(e.NUMPROTOCOLOREC), '') <> ''))"),
        {{QStringLiteral("EMPRESA"), empresa},
         {QStringLiteral("SERIE"), serie.trimmed()},
         {QStringLiteral("EMISSAO"), emissao}}};
    // Keeps a note when at least one of its items is linked to a contract item. EXISTS adds no
    // rows, so the count of notes is unchanged.
    if (somenteContratos)
        comando.Sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM ITEMPEDIDONOTA i JOIN CONTRATOITEMNOTALINK c "
            "ON c.FK_ITEMNOTA = i.PK_ITEMPEDIDONOTA WHERE i.FK_PEDIDONOTA = ns.PK_PEDIDONOTA)");
    // Column 2 is pn.NUMERO, so the notes come in number order as text.
    comando.Sql += QStringLiteral(" ORDER BY 2");
    return comando;
}

// The copy columns plus the price table, of a single note.
TSqlComando TNotaSaidaDAO::SqlDadosNotaCopia(int pkNota)
{
    return {QStringLiteral("SELECT ") + nsq::kColunasCopia + QStringLiteral(", NS.FK_TABPRECO ") + nsq::kNotaSaidaJoin +
                QStringLiteral("INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
                               "WHERE PN.PK_PEDIDONOTA = :PKNOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// The stock locations come from ITEMNOTA through a LEFT JOIN, so an item without that row still
// comes back, with null locations. Items follow their item number, with the key breaking ties.
TSqlComando TNotaSaidaDAO::SqlItensNotaCopia(int pkNota)
{
    return {QStringLiteral(
                "SELECT I.PK_ITEMPEDIDONOTA, I.CONSUMO, I.FK_PRODUTO, I.VLRUNITARIO, I.QUANTIDADE, I.PERCDESCONTO, "
                "I.FK_OPERNOTA, I.FK_PEDIDONOTA, I.FK_MACRO, I.FK_OPERFISICA, I.DESCRICAO, I.DESCRICAORED, "
                "I.FK_UNIDADEFISICA, I.PESOLIQUIDOTOTAL, I.PESOBRUTOTOTAL, I.FK_CLASFISCAL, I.LICENCA, I.ALIQICMS, "
                "INO.FK_LOCALESTQORIG, INO.FK_LOCALESTQDEST "
                "FROM ITEMPEDIDONOTA I "
                "LEFT JOIN ITEMNOTA INO ON INO.PK_ITEMPEDIDONOTA = I.PK_ITEMPEDIDONOTA "
                "WHERE I.FK_PEDIDONOTA = :PKNOTA ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// Only notes in status 2 or 3. Both bounds are compared as text, so zero-padding matters: "000150"
// lies between "000100" and "000200", but "99" does not lie between "100" and "200".
TSqlComando TNotaSaidaDAO::SqlNotasPorNumero(const QString& numeroIni, const QString& numeroFim, int empresa)
{
    return {
        QStringLiteral("SELECT PN.PK_PEDIDONOTA AS \"ID\", PN.NUMERO AS \"Número\", PN.TOTALGERAL AS \"Total Geral\", "
                       "N.DATAEMISSAO AS \"Data Emissão\", PN.FK_CLIFOR AS \"Código Cliente\", "
                       "C.NOME AS \"Nome Cliente\" ") +
            nsq::kNotaSaidaJoin +
            QStringLiteral("LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND NS.FK_NOTASAIDASTATUS IN (2, 3) "
                           "AND PN.NUMERO BETWEEN ") +
            nsq::Texto(QStringLiteral("NUMEROINI")) + QStringLiteral(" AND ") +
            nsq::Texto(QStringLiteral("NUMEROFIM")) + QStringLiteral(" ORDER BY PN.NUMERO"),
        {{QStringLiteral("EMPRESA"), empresa},
         {QStringLiteral("NUMEROINI"), numeroIni},
         {QStringLiteral("NUMEROFIM"), numeroFim}}};
}

// Follows each item of the note through ITEMPEDIDONOTALINK to the order item it came from and then
// to that order's header. DISTINCT keeps one row per order when several items came from the same
// order.
TSqlComando TNotaSaidaDAO::SqlPedidosDaNota(int pkNota)
{
    return {QStringLiteral(
                "SELECT DISTINCT P.PK_PEDIDONOTA AS \"ID\", P.NUMERO AS \"Número\", P.DATAGERACAO AS \"Dt.Geração\", "
                "P.TOTALGERAL AS \"Valor Total\" "
                "FROM ITEMPEDIDONOTA INF "
                "INNER JOIN ITEMPEDIDONOTALINK L ON L.FK_ITEMNOTA = INF.PK_ITEMPEDIDONOTA "
                "INNER JOIN ITEMPEDIDONOTA IPD ON IPD.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDO "
                "INNER JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = IPD.FK_PEDIDONOTA "
                "WHERE INF.FK_PEDIDONOTA = :PKNOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// Each row is a destination item linked to the given item, with the quantity the link records as
// returned; sorted by note number and item.
TSqlComando TNotaSaidaDAO::SqlDevolucoesDoItem(int pkItem)
{
    return {QStringLiteral("SELECT PN.NUMERO, I.NUMEROITEM, I.QUANTIDADE, I.VLRUNITARIO, I.TOTALLIQUIDO, "
                           "L.QUANTIDADE AS QTDDEVOLVIDA "
                           "FROM ITEMNOTALINK L "
                           "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTADEST "
                           "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                           "WHERE L.FK_ITEMNOTA = :PKITEM ORDER BY PN.NUMERO, I.NUMEROITEM"),
            {{QStringLiteral("PKITEM"), pkItem}}};
}

// The latest note by key, not by date, among notes in any status but 4 whose emission is not after
// the server's current date. FIRST 1 gives at most one row.
TSqlComando TNotaSaidaDAO::SqlUltimaCompra(int empresa, int cliente)
{
    // Only sales count as purchases.
    return {QStringLiteral(
                "SELECT FIRST 1 N.DATAEMISSAO AS \"DataUltimaCompra\", PN.TOTALGERAL AS \"ValorUltimaCompra\" ") +
                nsq::kNotaSaidaJoin +
                QStringLiteral("INNER JOIN FATOPERNOTA OP ON OP.PK_OPERNOTA = PN.FK_OPERNOTA "
                               "WHERE PN.FK_EMPRESA = :EMPRESA AND PN.FK_CLIFOR = :CLIENTE "
                               "AND NS.FK_NOTASAIDASTATUS <> 4 AND N.DATAEMISSAO <= KX_CURRENT_DATE() "
                               "AND OP.VENDA = '1' ORDER BY PN.PK_PEDIDONOTA DESC"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}}};
}

// The subquery finds the largest total over the same notes, and the outer query answers every note
// with that total. Ties give several rows, the latest date first.
TSqlComando TNotaSaidaDAO::SqlMaiorCompra(int empresa, int cliente)
{
    return {QStringLiteral("SELECT PN.TOTALGERAL AS \"ValorMaiorCompra\", N.DATAEMISSAO AS \"DataMaiorCompra\" ") +
                nsq::kNotaSaidaJoin +
                QStringLiteral("WHERE PN.FK_EMPRESA = :EMPRESA AND PN.FK_CLIFOR = :CLIENTE "
                               "AND NS.FK_NOTASAIDASTATUS <> 4 "
                               "AND PN.TOTALGERAL = (SELECT MAX(PN2.TOTALGERAL) FROM PEDIDONOTA PN2 "
                               "INNER JOIN NOTASAIDA NS2 ON NS2.PK_PEDIDONOTA = PN2.PK_PEDIDONOTA "
                               "WHERE PN2.FK_EMPRESA = :EMPRESA AND PN2.FK_CLIFOR = :CLIENTE "
                               "AND NS2.FK_NOTASAIDASTATUS <> 4) "
                               "ORDER BY N.DATAEMISSAO DESC"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}}};
}

// Sums the financial total of the client's orders in status 3 or 5. With no such order the single
// row holds null, not 0.
TSqlComando TNotaSaidaDAO::SqlTotalEmCarteira(int empresa, int cliente)
{
    return {QStringLiteral("SELECT SUM(PN.TOTALGERALFINANCEIRO) AS TOTALEMCARTEIRA FROM PEDIDONOTA PN "
                           "INNER JOIN PEDIDOSAIDA PS ON PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "WHERE PN.FK_EMPRESA = :EMPRESA AND PN.FK_CLIFOR = :CLIENTE "
                           "AND PS.FK_PEDIDOSAIDASTATUS IN (3, 5)"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}}};
}

// Messages in their ORDER, with the key breaking ties.
TSqlComando TNotaSaidaDAO::SqlMensagens(int pkNota)
{
    return {QStringLiteral("SELECT MENSAGEM, OBS FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = :PKNOTA "
                           "ORDER BY ORDEM, PK_PEDIDONOTAMENSAGEM"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// The separator swallows blanks around commas. The integer pattern allows at most 9 digits, so
// toInt cannot overflow.
TSqlComando TNotaSaidaDAO::SqlMensPadrao(const QString& lista)
{
    static const QRegularExpression separador(QStringLiteral("\\s*,\\s*"));
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    TSqlComando comando;
    QStringList marcas;
    const QString texto = lista.trimmed();
    if (!texto.isEmpty()) {
        // An empty piece, as in "3,,7", fails the pattern and refuses the whole list.
        const QStringList partes = texto.split(separador);
        for (const QString& parte : partes) {
            bool ok = inteiro.match(parte.trimmed()).hasMatch();
            // The toInt result is checked as well; with the pattern already matched it is expected
            // to succeed.
            const int chave = ok ? parte.trimmed().toInt(&ok) : 0;
            if (!ok)
                throw EKxError(
                    QStringLiteral("-Mensagem padrão inválida na lista: \"%1\" não é um código.").arg(parte));
            // "3, 7" gives ":MENSAGEM1, :MENSAGEM2" bound to 3 and 7. A repeated key gets its own
            // parameter and simply matches the same row again.
            const QString nome = QStringLiteral("MENSAGEM%1").arg(marcas.size() + 1);
            marcas << QLatin1Char(':') + nome;
            comando.Params.insert(nome, chave);
        }
    }
    // An empty list asks for no message (the server refuses an empty IN list).
    comando.Sql = QStringLiteral("SELECT * FROM FATMENSPADRAO WHERE ") +
                  (marcas.isEmpty()
                       ? QStringLiteral("1 = 0")
                       : QStringLiteral("PK_MENSPADRAO IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // The command is returned only when every element passed; otherwise the throw above left it
    // unbuilt.
    return comando;
}

// The cost centres and quantities of one item.
TSqlComando TNotaSaidaDAO::SqlCentrosCustoItem(int pkItem)
{
    return {QStringLiteral("SELECT FK_CENTROCUSTO, QUANTIDADE FROM ITEMCENTROCUSTO WHERE FK_ITEMPEDIDONOTA = :PKITEM"),
            {{QStringLiteral("PKITEM"), pkItem}}};
}

// The pre-billing links of one note item, with the link's key.
TSqlComando TNotaSaidaDAO::SqlPreFatItemNota(int pkItemNota)
{
    return {QStringLiteral("SELECT FK_ITEMNOTA, FK_PREFATURAMENTO, PK_PREFATITEMNOTALINK FROM PREFATITEMNOTALINK "
                           "WHERE FK_ITEMNOTA = :PKITEM"),
            {{QStringLiteral("PKITEM"), pkItemNota}}};
}

// A null note is refused.
TSqlComando TNotaSaidaDAO::SqlPreFaturamentoItem(TNotaSaida* nota)
{
    if (!nota)
        throw EKxError(QStringLiteral("Nota não informada."));
    // Reads whichever item row the items dataset currently stands on, so the caller positions it
    // first.
    TItemNotaSaida* itens = nota->GetItems();
    // With no items, or a closed or empty dataset, the key binds as a typed null integer. "= NULL"
    // is never true, so the query then gives no row.
    const QVariant item = itens && itens->Active() && !itens->IsEmpty()
                              ? QVariant(itens->GetFieldAsInteger(TItemPedidoNota::pk_itemPedidoNota))
                              : QVariant(QMetaType(QMetaType::Int));
    return {QStringLiteral("SELECT FK_PREFATURAMENTO FROM PREFATITEMNOTALINK WHERE FK_ITEMNOTA = :PKITEM"),
            {{QStringLiteral("PKITEM"), item}}};
}

// The billing date and service contract of one pre-billing.
TSqlComando TNotaSaidaDAO::SqlPreFaturamento(int pkPreFaturamento)
{
    return {QStringLiteral("SELECT DATAFATURAMENTO, FK_CONTRATOSERVICO FROM FATPREFATURAMENTO "
                           "WHERE PK_PREFATURAMENTO = :PKPREFATURAMENTO"),
            {{QStringLiteral("PKPREFATURAMENTO"), pkPreFaturamento}}};
}

// The pre-billings of a contract for one billing date, with the contract's client, number and
// product short description. An invalid date binds null and finds nothing.
TSqlComando TNotaSaidaDAO::SqlPreFatContrato(int pkContratoServico, const QDate& dataFaturamento)
{
    return {QStringLiteral("SELECT PF.*, CS.FK_CLIFOR, C.NOME, CS.NUMERO, P.DESCRICAORED "
                           "FROM FATPREFATURAMENTO PF "
                           "INNER JOIN FATCONTRATOSERVICO CS ON CS.PK_CONTRATOSERVICO = PF.FK_CONTRATOSERVICO "
                           "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = CS.FK_CLIFOR "
                           "LEFT JOIN FATPRODUTO P ON P.PK_PRODUTO = PF.FK_PRODUTO "
                           "WHERE PF.FK_CONTRATOSERVICO = :CONTRATO AND PF.DATAFATURAMENTO = :DATAFATURAMENTO "
                           "ORDER BY PF.PK_PREFATURAMENTO"),
            {{QStringLiteral("CONTRATO"), pkContratoServico},
             {QStringLiteral("DATAFATURAMENTO"), nsq::Data(dataFaturamento)}}};
}

// Titles of a note are found by origin kOrigemNotaSaida and the note's key as origin id, soonest
// due first.
TSqlComando TNotaSaidaDAO::SqlTitulosDaNota(int pkNota)
{
    return {QStringLiteral("SELECT CR.PK_CREC AS \"ID\", CR.FK_EMPRESAS AS \"Empresa\", CR.NUMDOCTO AS \"Número\", "
                           "CR.DTEMISSAO AS \"Emissão\", CR.DTVENCIMENTO AS \"Vencimento\", "
                           "CR.VALORPARCELA AS \"Valor\", S.DESCRICAO AS \"Situação\" "
                           "FROM FINCREC CR LEFT JOIN FINSITUACAO S ON S.PK_SITUACAO = CR.FK_SITUACAO "
                           "WHERE CR.FK_ORIGEMDOC = :ORIGEM AND CR.FK_ORIGEMDOCID = :PKNOTA "
                           "ORDER BY CR.DTVENCIMENTO, CR.PK_CREC"),
            {{QStringLiteral("ORIGEM"), nsq::kOrigemNotaSaida}, {QStringLiteral("PKNOTA"), pkNota}}};
}

// Titles of the note whose situation is anything but 1. A title whose situation is null is also
// left out, because "<>" with null is never true.
TSqlComando TNotaSaidaDAO::SqlTitulosNaoSituacao1(int pkNota)
{
    return {QStringLiteral("SELECT PK_CREC AS \"ID\" FROM FINCREC WHERE FK_ORIGEMDOC = :ORIGEM "
                           "AND FK_ORIGEMDOCID = :PKNOTA AND FK_SITUACAO <> 1"),
            {{QStringLiteral("ORIGEM"), nsq::kOrigemNotaSaida}, {QStringLiteral("PKNOTA"), pkNota}}};
}

// Commissions reached through the note's items. The payable link is a LEFT JOIN, so a commission
// with no payable comes back with null FK_CPAG. A commission linked to several items or payables
// repeats.
TSqlComando TNotaSaidaDAO::SqlComissoesDaNotaPagas(int pkNota)
{
    return {QStringLiteral("SELECT CO.PK_COMISSAO, LP.FK_CPAG FROM COMISSAOITEMNOTALINK CL "
                           "INNER JOIN COMISSAO CO ON CO.PK_COMISSAO = CL.FK_COMISSAO "
                           "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = CL.FK_ITEMPEDIDONOTA "
                           "LEFT JOIN COMISSAOLINKCPAG LP ON LP.FK_COMISSAO = CO.PK_COMISSAO "
                           "WHERE I.FK_PEDIDONOTA = :PKNOTA ORDER BY CO.PK_COMISSAO"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// doCabecalho picks the salesmen stored on the note header. Otherwise it picks the salesmen of
// each of its items, grouped by item.
TSqlComando TNotaSaidaDAO::SqlVendedoresNota(int pkNota, bool doCabecalho)
{
    if (doCabecalho)
        return {QStringLiteral("SELECT * FROM PEDIDONOTAVENDEDOR WHERE FK_PEDIDONOTA = :PKNOTA "
                               "ORDER BY PK_PEDIDONOTAVENDEDOR"),
                {{QStringLiteral("PKNOTA"), pkNota}}};
    return {QStringLiteral("SELECT V.* FROM ITEMPEDIDONOTAVENDEDOR V "
                           "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = V.FK_ITEMPEDIDONOTA "
                           "WHERE I.FK_PEDIDONOTA = :PKNOTA ORDER BY V.FK_ITEMPEDIDONOTA, V.PK_PEDIDONOTAVENDEDOR"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// The ISS rate of the macro of the first service item (PRODUTOSERVICO 'S') in item order. There is
// no row when the note has no service item.
TSqlComando TNotaSaidaDAO::SqlAliqISS(int pkNota)
{
    return {QStringLiteral("SELECT FIRST 1 M.ALIQISS FROM ITEMPEDIDONOTA I "
                           "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = I.FK_PRODUTO "
                           "INNER JOIN FATMACRO M ON M.PK_MACRO = I.FK_MACRO "
                           "WHERE I.FK_PEDIDONOTA = :PKNOTA AND P.PRODUTOSERVICO = 'S' "
                           "ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// The product code is bound as cast text. The image link is a LEFT JOIN, so a registration with
// several images repeats once per image.
TSqlComando TNotaSaidaDAO::SqlRegistrosLoteItem(const QString& produto, int pkNota)
{
    return {QStringLiteral("SELECT GR.*, IG.PK_ITEMPEDIDOGRUPOLOTEREGISTRO, GI.CAMINHOIMAGEM "
                           "FROM ITEMPEDIDOGRUPOLOTEREGISTRO IG "
                           "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = IG.FK_ITEMPEDIDO "
                           "INNER JOIN GRUPOLOTEREGISTRO GR ON GR.PK_GRUPOLOTEREGISTRO = IG.FK_GRUPOLOTEREGISTRO "
                           "INNER JOIN GRUPOLOTE GL ON GL.PK_GRUPOLOTE = GR.FK_GRUPOLOTE "
                           "LEFT JOIN GRUPOLOTEREGISTROIMAGENS GI ON GI.FK_GRUPOLOTEREGISTRO = GR.PK_GRUPOLOTEREGISTRO "
                           "WHERE I.FK_PEDIDONOTA = :PKNOTA AND I.FK_PRODUTO = ") +
                nsq::Texto(QStringLiteral("PRODUTO")) + QStringLiteral(" ORDER BY GR.REGISTRO"),
            {{QStringLiteral("PKNOTA"), pkNota}, {QStringLiteral("PRODUTO"), produto}}};
}

// True when some item of the note came from an order item whose order key equals a lot movement's
// ID, and that movement's lot belongs to the note item's product.
bool TNotaSaidaDAO::NotaTemLoteDoPedido(int pkNota)
{
    return nsq::TemLinha({QStringLiteral("SELECT FIRST 1 1 FROM ITEMPEDIDONOTA INF "
                                         "INNER JOIN ITEMPEDIDONOTALINK L ON L.FK_ITEMNOTA = INF.PK_ITEMPEDIDONOTA "
                                         "INNER JOIN ITEMPEDIDONOTA IPD ON IPD.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDO "
                                         "INNER JOIN FATMOVCTRLLOTE MV ON MV.ID = IPD.FK_PEDIDONOTA "
                                         "INNER JOIN FATPRODCTRLLOTE LT ON LT.PK_PRODCTRLLOTE = MV.FK_PRODCTRLLOTE "
                                         "AND LT.FK_PRODUTO = INF.FK_PRODUTO "
                                         "WHERE INF.FK_PEDIDONOTA = :PKNOTA"),
                          {{QStringLiteral("PKNOTA"), pkNota}}});
}

// At most the NF-e row of the note, keyed by the note itself.
TSqlComando TNotaSaidaDAO::SqlDadosNFe(int pkNota)
{
    return {QStringLiteral("SELECT TEXTORETORNO, NUMERORECIBO, NUMPROTOCOLOREC, CONTINGENCIA FROM NFE "
                           "WHERE PK_PEDIDONOTA = :PKNOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

int TNotaSaidaDAO::GetContratoDaNota(int pkNota)
{
    // The contract of the first linked item in item order. Items whose contract item has no
    // contract are skipped.
    const QVariant contrato = TSqlComando{
        QStringLiteral("SELECT FIRST 1 CI.FK_CONTRATO FROM ITEMPEDIDONOTA I "
                       "INNER JOIN CONTRATOITEMNOTALINK CL ON CL.FK_ITEMNOTA = I.PK_ITEMPEDIDONOTA "
                       "INNER JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = CL.FK_CONTRATOITEM "
                       "WHERE I.FK_PEDIDONOTA = :PKNOTA AND CI.FK_CONTRATO IS NOT NULL "
                       "ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA"),
        {{QStringLiteral("PKNOTA"),
          pkNota}}}.PrimeiroValor();
    // No row, or a null column, gives 0, as the declaration promises.
    return contrato.isValid() && !contrato.isNull() ? contrato.toInt() : 0;
}

namespace nsq {

// The column name is pasted into the text; the two callers here pass the fixed names EMAIL and
// CELULAR. The title must carry the outgoing-note origin, and the contact is the one stored on the
// outgoing note the title points to.
QString DadoContatoTitulo(const QString& coluna, int pkCRec)
{
    const QVariant valor =
        TSqlComando{QStringLiteral("SELECT CT.") + coluna +
                        QStringLiteral(" FROM FINCREC CR "
                                       "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = CR.FK_ORIGEMDOCID "
                                       "INNER JOIN ALLCONTATOCLIFOR CT ON CT.PK_CONTATOCLIFOR = NS.FK_CONTATOCLIFOR "
                                       "WHERE CR.PK_CREC = :PKCREC AND CR.FK_ORIGEMDOC = :ORIGEM"),
                    {{QStringLiteral("PKCREC"), pkCRec}, {QStringLiteral("ORIGEM"), kOrigemNotaSaida}}}
            .PrimeiroValor();
    // No row or null gives an empty string; otherwise the value is trimmed.
    return valor.isValid() && !valor.isNull() ? valor.toString().trimmed() : QString();
}

} // namespace nsq

// Empty when the title is not from an outgoing note, or the note has no contact.
QString TNotaSaidaDAO::GetEmailContatoTitulo(int pkCRec)
{
    return nsq::DadoContatoTitulo(QStringLiteral("EMAIL"), pkCRec);
}

QString TNotaSaidaDAO::GetCelularContatoTitulo(int pkCRec)
{
    return nsq::DadoContatoTitulo(QStringLiteral("CELULAR"), pkCRec);
}

// True as soon as one withheld-tax row points to the note.
bool TNotaSaidaDAO::PossuiImpostoRetido(int pkNota)
{
    return nsq::TemLinha({QStringLiteral("SELECT FIRST 1 1 FROM IMPOSTORETIDO WHERE FK_NOTAFISCAL = :PKNOTA"),
                          {{QStringLiteral("PKNOTA"), pkNota}}});
}

// --- income tax accumulated per day and client root

TSqlComando TNotaSaidaDAO::SqlIRAcumuladoDia(TNota* nota)
{
    // Adds up the IR of rows still in status 'A' for the note's company, emission day and client
    // root. Only rows whose note is an outgoing note of TIPODOCUMENTO '4' in status 2 count. The
    // root subquery reads :CLIFOR, which is why the client key is bound. A note with no emission
    // date binds null, which matches nothing, and SUM is then null.
    const nsq::TDadosNotaIR dados = nsq::DadosIR(nota);
    return {QStringLiteral("SELECT SUM(IR.VLRIR) AS \"VlrIrAcumuldaDia\" FROM IMPOSTORENDAACUM IR "
                           "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IR.FK_PEDIDONOTA "
                           "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "WHERE IR.STATUS = 'A' AND IR.FK_EMPRESA = :EMPRESA AND IR.DTEMISSAO = :DTEMISSAO "
                           "AND IR.CNPJ = ") +
                nsq::kRaizCliente + QStringLiteral(" AND PN.TIPODOCUMENTO = '4' AND NS.FK_NOTASAIDASTATUS = 2"),
            {{QStringLiteral("EMPRESA"), dados.Empresa},
             {QStringLiteral("DTEMISSAO"), nsq::Data(dados.Emissao)},
             {QStringLiteral("CLIFOR"), dados.CliFor}}};
}

// Same sum as SqlIRAcumuladoDia but with no STATUS condition, so rows already retained count too.
TSqlComando TNotaSaidaDAO::SqlIRAcumuladoDiaTodos(TNota* nota)
{
    const nsq::TDadosNotaIR dados = nsq::DadosIR(nota);
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT SUM(IR.VLRIR) AS \"VlrIr\" FROM IMPOSTORENDAACUM IR "
                                 "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IR.FK_PEDIDONOTA "
                                 "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                 "WHERE IR.FK_EMPRESA = :EMPRESA AND IR.DTEMISSAO = ");
    // With no emission date on the note, today's date on the server is used instead of a null that
    // would match nothing. DTEMISSAO is bound only when it appears in the text.
    if (dados.Emissao.isValid()) {
        comando.Sql += QStringLiteral(":DTEMISSAO");
        comando.Params.insert(QStringLiteral("DTEMISSAO"), dados.Emissao);
    } else {
        comando.Sql += QStringLiteral("KX_CURRENT_DATE()");
    }
    comando.Sql += QStringLiteral(" AND IR.CNPJ = ") + nsq::kRaizCliente +
                   QStringLiteral(" AND PN.TIPODOCUMENTO = '4' AND NS.FK_NOTASAIDASTATUS = 2");
    comando.Params.insert(QStringLiteral("EMPRESA"), dados.Empresa);
    comando.Params.insert(QStringLiteral("CLIFOR"), dados.CliFor);
    return comando;
}

TSqlComando TNotaSaidaDAO::SqlImpostoRendaAcumParam()
{
    // The caller binds emp, cli and Pedido.
    return {QStringLiteral("Select * From ImpostoRendaAcum Where fk_Empresa = :emp and CNPJ = :cli and "
                           "fk_pedidoNota = :Pedido"),
            {}};
}

// Removes every accumulation row the note created, in any status.
TSqlComando TNotaSaidaDAO::SqlApagaIRAcumNota(int pkNota)
{
    return {QStringLiteral("DELETE FROM IMPOSTORENDAACUM WHERE FK_PEDIDONOTA = :PKNOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// Marks as retained ('R') by this note the rows still 'A' of the same company, day and client root
// whose note key is not above this note's. :PKNOTA serves both as the retaining note and as the
// upper key. For example, note 120 retains the pending rows of notes 95, 110 and 120, but not of
// 130.
TSqlComando TNotaSaidaDAO::SqlRetemIRAcum(TNota* nota)
{
    const nsq::TDadosNotaIR dados = nsq::DadosIR(nota);
    return {QStringLiteral("UPDATE IMPOSTORENDAACUM SET STATUS = 'R', FK_PEDIDONOTARETIDA = :PKNOTA "
                           "WHERE FK_EMPRESA = :EMPRESA AND DTEMISSAO = :DTEMISSAO AND CNPJ = ") +
                nsq::kRaizCliente + QStringLiteral(" AND STATUS = 'A' AND FK_PEDIDONOTA <= :PKNOTA"),
            {{QStringLiteral("PKNOTA"), dados.Nota},
             {QStringLiteral("EMPRESA"), dados.Empresa},
             {QStringLiteral("DTEMISSAO"), nsq::Data(dados.Emissao)},
             {QStringLiteral("CLIFOR"), dados.CliFor}}};
}

// The note's own pending IR; no row once it is retained or deleted.
TSqlComando TNotaSaidaDAO::SqlIRAcumNota(TNota* nota)
{
    const nsq::TDadosNotaIR dados = nsq::DadosIR(nota);
    return {QStringLiteral("SELECT VLRIR FROM IMPOSTORENDAACUM WHERE FK_EMPRESA = :EMPRESA "
                           "AND FK_PEDIDONOTA = :PKNOTA AND STATUS = 'A'"),
            {{QStringLiteral("EMPRESA"), dados.Empresa}, {QStringLiteral("PKNOTA"), dados.Nota}}};
}

// Every accumulation row of the note in the note's company, in any status.
TSqlComando TNotaSaidaDAO::SqlIRAcumEmpresaNota(TNota* nota)
{
    const nsq::TDadosNotaIR dados = nsq::DadosIR(nota);
    return {QStringLiteral("SELECT * FROM IMPOSTORENDAACUM WHERE FK_EMPRESA = :EMPRESA AND FK_PEDIDONOTA = :PKNOTA"),
            {{QStringLiteral("EMPRESA"), dados.Empresa}, {QStringLiteral("PKNOTA"), dados.Nota}}};
}

// Puts back to 'A' every row this note retained, so a later note of the day can retain them again.
TSqlComando TNotaSaidaDAO::SqlEstornaIRRetido(int pkNota)
{
    return {QStringLiteral("UPDATE IMPOSTORENDAACUM SET STATUS = 'A' WHERE FK_PEDIDONOTARETIDA = :PKNOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// The base (the financial totals of the notes retained) and the IR retained by the note. Only rows
// still marked 'R' count, so after SqlEstornaIRRetido both sums are null.
TSqlComando TNotaSaidaDAO::SqlIRRetidoPorNota(int pkNota)
{
    return {QStringLiteral("SELECT SUM(PN.TOTALGERALFINANCEIRO) AS \"Base\", SUM(IR.VLRIR) AS \"IR\" "
                           "FROM IMPOSTORENDAACUM IR "
                           "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = IR.FK_PEDIDONOTA "
                           "WHERE IR.FK_PEDIDONOTARETIDA = :PKNOTA AND IR.STATUS = 'R'"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

// --- state consumer-invoice programme export

namespace nsq {

// One part of the export: the outgoing notes (saida) or the company's own
// incoming notes, each with its own discount rule and statuses.
QString ParteNFP(bool saida, int modo)
{
    // The two parts have the same columns in the same order, so SqlNFP can join them with UNION.
    const QString status = saida ? QStringLiteral("NS.FK_NOTASAIDASTATUS") : QStringLiteral("NE.FK_NOTAENTRADASTATUS");
    // The outgoing part takes the items' discount total when it is not zero. The incoming part
    // takes it when the percentage is zero. Otherwise both compute percentage × (services +
    // products) / 100, kept to two decimals. For example, 5% on 800 of products and 200 of
    // services gives 50.00.
    const QString desconto =
        saida ? QStringLiteral("CASE WHEN COALESCE(PN.TOTALDESCONTOITEM, 0) <> 0 THEN PN.TOTALDESCONTOITEM ")
              : QStringLiteral("CASE WHEN COALESCE(PN.PERCDESCONTO, 0) = 0 THEN PN.TOTALDESCONTOITEM ");
    // "Sentido" is 1 when the operation's direction is 'S' and 0 otherwise, whichever table the
    // note came from.
    QString sql =
        QStringLiteral("SELECT PN.PK_PEDIDONOTA, N.FK_SERIENOTA, PN.NUMERO, N.DATAEMISSAO, N.HORAEMISSAO, "
                       "CASE WHEN OP.SENTIDO = 'S' THEN 1 ELSE 0 END AS \"Sentido\", "
                       "E.IE, E.CCM, E.CNPJ_CPF, E.ENDERECO, E.NUMERO AS \"cliEndNum\", E.COMPLEMENTO, E.BAIRRO, "
                       "M.MUNICIPIO, M.FK_UF, E.CEP, PA.NOMEPAIS, C.NOME, C.FONE, "
                       "PI.BASEICMS, PI.VLRICMS, PI.BASESUBST, PI.VLRSUBST, "
                       "COALESCE(PN.TOTALPRODUTO, 0) + COALESCE(PN.TOTALSERVICO, 0) AS \"TotalProdServ\", "
                       "PN.VLRFRETE, PN.VLRSEGURO, ");
    sql += desconto + QStringLiteral("ELSE CAST(COALESCE(PN.PERCDESCONTO, 0) * (COALESCE(PN.TOTALSERVICO, 0) + "
                                     "COALESCE(PN.TOTALPRODUTO, 0)) / 100 AS NUMERIC(15,2)) END AS \"TotalDesc\", ");
    sql +=
        QStringLiteral("PI.VLRIPI, PN.VLROUTRASDESP, PN.TOTALGERAL, PN.TOTALSERVICO, PI.VLRISS, "
                       "CASE WHEN PN.TIPOFRETE = '1' THEN '0' ELSE '1' END AS \"Frete\", "
                       "T.CPF AS TRANSPCNPJ, T.NOME AS TRANSPNOME, TE.IE AS TRANSPIE, TE.ENDERECO AS TRANSPENDERECO, "
                       "TM.MUNICIPIO AS TRANSPMUNICIPIO, TM.FK_UF AS TRANSPUF, "
                       "N.CARACPLACA, N.CARACVOLUMES, N.CARACESPECIE, N.CARACMARCA, N.CARACNUMERO, "
                       "PN.PESOLIQUIDO, PN.PESOBRUTO, ");
    sql += status + QStringLiteral(" AS STATUS, PN.MOTIVOCANCELAMENTO "
                                   "FROM PEDIDONOTA PN "
                                   "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA ");
    sql += saida ? QStringLiteral("INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA ")
                 : QStringLiteral("INNER JOIN NOTAENTRADA NE ON NE.PK_PEDIDONOTA = PN.PK_PEDIDONOTA ");
    // The client's and carrier's addresses are their default billing addresses, through LEFT
    // JOINs, so a missing address leaves those columns null rather than dropping the note.
    sql += QStringLiteral(
        "INNER JOIN FATOPERNOTA OP ON OP.PK_OPERNOTA = PN.FK_OPERNOTA "
        "INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
        "LEFT JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = C.PK_CLIFOR AND E.ENDDEFAULT = '1' AND E.FATURAMENTO = '1' "
        "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
        "LEFT JOIN ALLPAIS PA ON PA.PK_PAIS = E.FK_PAIS "
        "LEFT JOIN PEDIDONOTAIMPOSTO PI ON PI.PK_PEDIDONOTAIMPOSTO = PN.FK_PEDIDONOTAIMPOSTO "
        "LEFT JOIN ALLCLIFOR T ON T.PK_CLIFOR = PN.FK_TRANSP "
        "LEFT JOIN ALLENDCLIFOR TE ON TE.FK_CLIFOR = T.PK_CLIFOR AND TE.ENDDEFAULT = '1' AND TE.FATURAMENTO = '1' "
        "LEFT JOIN ALLMUNICIPIO TM ON TM.PK_MUNICIPIO = TE.FK_MUNICIPIO "
        "WHERE PN.FK_EMPRESA = :EMPRESA AND N.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM "
        "AND EXISTS (SELECT 1 FROM ITEMPEDIDONOTA I WHERE I.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
        "AND SUBSTRING(I.FK_CFOP FROM 1 FOR 1) IN ");
    // CFOP codes start with 5, 6 or 7 for outputs and with 1, 2 or 3 for inputs. A note enters the
    // export when at least one item carries such a code. Incoming notes must also be of own issue.
    sql += saida ? QStringLiteral("('5', '6', '7'))") : QStringLiteral("('1', '2', '3')) AND NE.EMISSAOPROPRIA = '1'");

    // modo 0 to 2 keep the notes not in the listed statuses, which differ for outgoing and
    // incoming notes. Modes 1 and 2 then split them at a total of 1000: 1000.00 goes to mode 1,
    // 999.99 to mode 2.
    if (modo >= 0 && modo <= 2) {
        sql +=
            QStringLiteral(" AND ") + status +
            (saida ? QStringLiteral(" NOT IN (10, 1, 3, 9)") : QStringLiteral(" NOT IN (1, 2, 3, 6, 7, 8, 9, 10, 11)"));
        if (modo == 1)
            sql += QStringLiteral(" AND PN.TOTALGERAL >= 1000");
        else if (modo == 2)
            sql += QStringLiteral(" AND PN.TOTALGERAL < 1000");
    } else {
        // Any other modo takes the cancelled notes only, status 4 for outgoing notes and status 5
        // for incoming ones.
        sql += QStringLiteral(" AND ") + status + (saida ? QStringLiteral(" = 4") : QStringLiteral(" = 5"));
    }
    return sql;
}

} // namespace nsq

// Any sentido other than 0 or 1 gives both parts. UNION drops rows that are repeated whole.
TSqlComando TNotaSaidaDAO::SqlNFP(int modo, int sentido, const QDate& dataIni, const QDate& dataFim)
{
    TSqlComando comando;
    if (sentido == 1)
        comando.Sql = nsq::ParteNFP(true, modo);
    else if (sentido == 0)
        comando.Sql = nsq::ParteNFP(false, modo);
    else
        comando.Sql = nsq::ParteNFP(true, modo) + QStringLiteral(" Union ") + nsq::ParteNFP(false, modo);
    // The same three names serve both halves of the UNION, so each is bound once. An invalid date
    // binds null and the BETWEEN finds nothing.
    comando.Params.insert(QStringLiteral("EMPRESA"), nsq::EmpresaSessao());
    comando.Params.insert(QStringLiteral("DATAINI"), nsq::Data(dataIni));
    comando.Params.insert(QStringLiteral("DATAFIM"), nsq::Data(dataFim));
    return comando;
}

// sentido 1 joins the outgoing-note table and any other value the incoming one, so the items
// appear only when the note exists in the table chosen.
TSqlComando TNotaSaidaDAO::SqlItensNFP(int pkNota, int sentido)
{
    const QString nota = sentido == 1
                             ? QStringLiteral("INNER JOIN NOTASAIDA NX ON NX.PK_PEDIDONOTA = I.FK_PEDIDONOTA ")
                             : QStringLiteral("INNER JOIN NOTAENTRADA NX ON NX.PK_PEDIDONOTA = I.FK_PEDIDONOTA ");
    // The NCM is the fiscal classification with its dots removed, cut to eight characters:
    // "8471.30.12" gives "84713012". The product, classification, macro and tax rows are LEFT
    // JOINs, so an item missing one keeps nulls there.
    return {QStringLiteral("SELECT I.FK_PRODUTO, P.DESCRICAORED, P.CST1DIGITO, "
                           "SUBSTRING(REPLACE(CF.CLASSIFICACAO, '.', '') FROM 1 FOR 8) AS NCM, I.FK_UNIDADEFISICA, I.QUANTIDADE, "
                           "I.VLRUNITARIO, I.TOTALBRUTO, I.SITTRIBUTARIA, M.FK_SITTRIBUTARIA, I.ALIQICMS, "
                           "I.ALIQIPI, PI.VLRIPI, I.FK_CFOP "
                           "FROM ITEMPEDIDONOTA I ") +
                nota +
                QStringLiteral("LEFT JOIN FATPRODUTO P ON P.PK_PRODUTO = I.FK_PRODUTO "
                               "LEFT JOIN FATCLASFISCAL CF ON CF.PK_CLASFISCAL = I.FK_CLASFISCAL "
                               "LEFT JOIN FATMACRO M ON M.PK_MACRO = I.FK_MACRO "
                               "LEFT JOIN PEDIDONOTAIMPOSTO PI ON PI.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO "
                               "WHERE I.FK_PEDIDONOTA = :PKNOTA ORDER BY I.NUMEROITEM, I.PK_ITEMPEDIDONOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}
