/*
 * Builds and runs the SQL behind incoming notes: duplicate-number checks, series numbering, the
 * payables tied to a note, lookups for returns and freight bills, and supplier-product links. Some
 * methods run a statement at once through kxsql on the default connection and reduce the result to
 * a bool, string, date or key. Others return a TSqlComando, SQL text plus named parameters, for
 * the caller to open or extend. Values reach the SQL as named parameters, except integer lists,
 * which notaentradadao::Lista writes into the IN (...) text. ProximaNota reads a series counter
 * and AtualizaProximaNota raises it once a number is taken.
 */
#include "notaentradadao.h"

#include "empresa.h"
#include "prefcomercial.h"
#include "kxconnection.h"
#include "runtimesession.h"
#include "kxsql.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "notasaidadao.h"
#include "nota.h"

#include <QStringList>

namespace notaentradadao {

// Status value whose notes are left out of the duplicate-number checks, so a number freed by such
// a note can be used again.
constexpr int kStatusCancelada = 5;

// Turns the note key into a number for `<> :CHAVE`. A null or non-numeric key, as for a note not
// yet saved, becomes -1, because comparing with NULL would be unknown and would filter out every
// row.
qlonglong ChaveOuNenhuma(const QVariant& chave)
{
    bool ok = false;
    const qlonglong valor = chave.toLongLong(&ok);
    return ok ? valor : -1;
}

// Company key of the running session. Queries that take no company argument use it.
int Empresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// Integers only reach the text of an IN (...); an empty list matches nothing.
template <class T>
QString Lista(const QVector<T>& valores)
{
    // `x IN (NULL)` is never true in SQL, so an empty list yields no rows rather than a syntax
    // error.
    if (valores.isEmpty())
        return QStringLiteral("NULL");
    QStringList textos;
    for (T valor : valores)
        textos << QString::number(valor);
    return textos.join(QLatin1Char(','));
}

} // namespace notaentradadao

// True when another live note of this supplier, in the session company, already carries the
// number. The series is compared by the species (ESPECIE) of the given series, not by its key, so
// two series of one species count as one. Numbers equal to '######' never count as repeated, and a
// null status counts as 0, so only the cancelled status is excluded. If the series key is not
// found, the subquery gives NULL and nothing matches.
bool TNotaEntradaDAO::NumeroRepetido(int fornecedor, const QString& numero, const QString& serie,
                                      const QVariant& chave)
{
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 1 FROM PEDIDONOTA P "
                       "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "JOIN FATSERIENOTA S ON S.PK_SERIENOTA = N.FK_SERIENOTA "
                       "WHERE P.FK_EMPRESA = :EMPRESA AND P.FK_CLIFOR = :FORNECEDOR AND P.NUMERO = :NUMERO "
                       "AND P.NUMERO <> '######' AND P.PK_PEDIDONOTA <> :CHAVE "
                       "AND COALESCE(E.FK_NOTAENTRADASTATUS, 0) <> :CANCELADA "
                       "AND COALESCE(S.ESPECIE, '') = (SELECT COALESCE(S2.ESPECIE, '') FROM FATSERIENOTA S2 "
                       "WHERE S2.PK_SERIENOTA = :SERIE)"),
        {{QStringLiteral("EMPRESA"), empresa},
         {QStringLiteral("FORNECEDOR"), fornecedor},
         {QStringLiteral("NUMERO"), numero.trimmed()},
         {QStringLiteral("CHAVE"), notaentradadao::ChaveOuNenhuma(chave)},
         {QStringLiteral("CANCELADA"), notaentradadao::kStatusCancelada},
         {QStringLiteral("SERIE"), serie.trimmed()}});
    // Any row at all means a repeat; FIRST 1 stops the query at the first match.
    return !linhas.isEmpty();
}

// Stricter in key and looser in scope than NumeroRepetido: it matches the exact series key, has no
// company filter and no '######' exception. It returns true when no match exists, which is the
// opposite sense to NumeroRepetido.
bool TNotaEntradaDAO::NumeroUnico(int fornecedor, const QString& numero, const QString& serie, const QVariant& chave)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 1 FROM PEDIDONOTA P "
                       "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "WHERE P.FK_CLIFOR = :FORNECEDOR AND P.NUMERO = :NUMERO AND N.FK_SERIENOTA = :SERIE "
                       "AND P.PK_PEDIDONOTA <> :CHAVE AND COALESCE(E.FK_NOTAENTRADASTATUS, 0) <> :CANCELADA"),
        {{QStringLiteral("FORNECEDOR"), fornecedor},
         {QStringLiteral("NUMERO"), numero.trimmed()},
         {QStringLiteral("SERIE"), serie.trimmed()},
         {QStringLiteral("CHAVE"), notaentradadao::ChaveOuNenhuma(chave)},
         {QStringLiteral("CANCELADA"), notaentradadao::kStatusCancelada}});
    return linhas.isEmpty();
}

// Purchase orders feeding a note: each item of the note is followed through ITEMPEDIDONOTALINK to
// the order item it came from, then to that item's order. DISTINCT keeps an order once, however
// many of its items the note uses.
TSqlComando TNotaEntradaDAO::SQLPedidosDaNota(int pkNota)
{
    return {QStringLiteral(
                "SELECT DISTINCT P.PK_PEDIDONOTA AS \"ID\", P.NUMERO AS \"Número\", P.DATAGERACAO AS \"Dt.Geração\", "
                "P.TOTALGERAL AS \"Valor Total\" "
                "FROM ITEMPEDIDONOTA INF "
                "INNER JOIN ITEMPEDIDONOTALINK L ON L.FK_ITEMNOTA = INF.PK_ITEMPEDIDONOTA "
                "INNER JOIN ITEMPEDIDONOTA IPD ON IPD.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDO "
                "INNER JOIN PEDIDOENTRADA PE ON PE.PK_PEDIDONOTA = IPD.FK_PEDIDONOTA "
                "INNER JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = PE.PK_PEDIDONOTA "
                "WHERE INF.FK_PEDIDONOTA = :PKNOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

namespace notaentradadao {

// Wraps a named parameter in a CAST, so the statement fixes its type as VARCHAR(8191) instead of
// taking it from the column it is compared with. For example, "SERIE" becomes `CAST(:SERIE AS
// VARCHAR(8191))`.
QString TextoParametro(const QString& nome)
{
    return QStringLiteral("CAST(:%1 AS VARCHAR(8191))").arg(nome);
}

// Origin code that ties a FINCPAG row to an incoming note. SqlTitulos and AtualizaNumeroTitulos
// both filter on it, so they must share this value.
constexpr int kOrigemNotaEntrada = 220;

} // namespace notaentradadao

// Search list of the session company's incoming notes. Only operations not marked as freight bill
// (conhecimentotransporte = '0') appear here; SqlPesquisaConhecimentos lists those marked '1'.
TSqlComando TNotaEntradaDAO::SqlPesquisa(const QVector<int>& status)
{
    TSqlComando comando{
        QStringLiteral(
            "SELECT pn.numero AS \"Número\", n.fk_serieNota AS \"Série\", pn.pk_pedidoNota AS \"ID\", "
            "n.dataEmissao AS \"Data Emissão\", ne.DataEntrada AS \"Data Entrada\", "
            "CAST(ne.fk_NotaEntradaStatus AS VARCHAR(17)) AS \"Status\", cf.pk_cliFor AS \"Código Fornecedor\", "
            "cf.nome AS \"Nome Fornecedor\", cf.cpf AS \"CPF/CNPJ\" "
            "FROM NotaEntrada ne "
            "INNER JOIN Nota n ON (n.pk_pedidoNota = ne.pk_pedidoNota) "
            "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ne.pk_pedidoNota) "
            "INNER JOIN FatOperNota op ON (op.pk_operNota = pn.fk_operNota AND op.conhecimentotransporte = '0') "
            "LEFT JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
            "WHERE pn.fk_empresa = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), notaentradadao::Empresa()}}};
    // An empty status list means no status filter, so every note is listed. This differs from
    // passing an empty list to Lista, which would match nothing.
    if (!status.isEmpty())
        comando.Sql += QStringLiteral(" AND ne.fk_NotaEntradaStatus IN (") + notaentradadao::Lista(status) +
                       QLatin1Char(')');
    return comando;
}

// Payables generated by the note, matched by origin code and origin key and ordered by their own
// key.
TSqlComando TNotaEntradaDAO::SqlTitulos(int pkNota)
{
    return {QStringLiteral("SELECT CP.PK_CPAG, CP.FK_EMPRESAS, EMP.NOMEEMPRESA, CP.NUMDOCTO, CP.VALORPARCELA, "
                           "CP.DTVENCIMENTO, CP.FK_SITUACAO, SIT.DESCRICAO AS SITUACAOTITULO FROM FINCPAG CP "
                           "LEFT JOIN FINSITUACAO SIT ON SIT.PK_SITUACAO = CP.FK_SITUACAO "
                           "LEFT JOIN ALLEMPRESAS EMP ON EMP.PK_EMPRESAS = CP.FK_EMPRESAS "
                           "WHERE CP.FK_ORIGEMDOC = :ORIGEM AND CP.FK_ORIGEMDOCID = :NOTA ORDER BY CP.PK_CPAG"),
            {{QStringLiteral("ORIGEM"), notaentradadao::kOrigemNotaEntrada}, {QStringLiteral("NOTA"), pkNota}}};
}

TSqlComando TNotaEntradaDAO::SQLStatus()
{
    return {QStringLiteral("SELECT PK_NOTAENTRADASTATUS, DESCRICAO FROM NOTAENTRADASTATUS ORDER BY PK_NOTAENTRADASTATUS"),
            {}};
}

// Reads the stored next number of the series for the company without changing it. A missing
// counter row or a null value gives 0.
QString TNotaEntradaDAO::ProximaNota(int empresa, const QString& serie)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_EMPRESA = :EMPRESA "
                                     "AND FK_SERIENOTA = ") +
                          notaentradadao::TextoParametro(QStringLiteral("SERIE")),
                      {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serie.trimmed()}});
    const qlonglong proxima = linhas.isEmpty() || linhas[0][0].isNull() ? 0 : linhas[0][0].toLongLong();
    // Pads to six digits, so 42 becomes "000042" and 0 becomes "000000". rightJustified does not
    // truncate here, so a seven-digit counter keeps all seven digits.
    return QString::number(proxima).rightJustified(6, QLatin1Char('0'));
}

// Latest emission date among the company's incoming notes of the series, skipping the given
// statuses. The result is an invalid QDate when no note qualifies.
QDate TNotaEntradaDAO::DataLimite(int empresa, const QString& serie, const QVector<int>& statusExcluidos)
{
    QString condicao;
    QVariantMap params{{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serie.trimmed()}};
    // Gives each excluded status its own parameter. For example, {5, 7} builds ":ST0, :ST1" with
    // ST0=5 and ST1=7.
    for (int i = 0; i < statusExcluidos.size(); ++i) {
        const QString nome = QStringLiteral("ST%1").arg(i);
        condicao += (i == 0 ? QString() : QStringLiteral(", ")) + QLatin1Char(':') + nome;
        params.insert(nome, statusExcluidos[i]);
    }
    QString sql = QStringLiteral("SELECT MAX(N.DATAEMISSAO) AS \"DtLimite\" FROM PEDIDONOTA P "
                                 "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                 "INNER JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                 "WHERE P.FK_EMPRESA = :EMPRESA AND N.FK_SERIENOTA = ") +
                  notaentradadao::TextoParametro(QStringLiteral("SERIE"));
    // With no excluded statuses, the NOT IN clause is left out entirely rather than written with
    // an empty list. A null status is treated as 0 when checking exclusion.
    if (!condicao.isEmpty())
        sql += QStringLiteral(" AND COALESCE(E.FK_NOTAENTRADASTATUS, 0) NOT IN (") + condicao + QLatin1Char(')');
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql, params);
    return linhas.isEmpty() || linhas[0][0].isNull() ? QDate() : linhas[0][0].toDate();
}

void TNotaEntradaDAO::AtualizaNumeroTitulos(int pkNota, const QString& numero)
{
    // Replaces the number prefix of every payable of the note and keeps whatever followed it. The
    // old number is taken to fill characters 1-6: "000123/01" with numero "000456" becomes
    // "000456/01". At most 10 characters from position 7 are kept.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE FINCPAG SET NUMDOCTO = ") + notaentradadao::TextoParametro(QStringLiteral("NUMERO")) +
                    QStringLiteral(" || COALESCE(SUBSTRING(NUMDOCTO FROM 7 FOR 10), '') "
                                   "WHERE FK_ORIGEMDOC = :ORIGEM AND FK_ORIGEMDOCID = :NOTA"),
                {{QStringLiteral("NUMERO"), numero.trimmed()},
                 {QStringLiteral("ORIGEM"), notaentradadao::kOrigemNotaEntrada},
                 {QStringLiteral("NOTA"), pkNota}});
}

bool TNotaEntradaDAO::CfopCompraVenda(const QString& cfop)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT OPERCOMPRAVENDA FROM FATCFOP WHERE PK_CFOP = ") +
                          notaentradadao::TextoParametro(QStringLiteral("CFOP")),
                      {{QStringLiteral("CFOP"), cfop.trimmed()}});
    // True only when the CFOP exists and its OPERCOMPRAVENDA flag, trimmed, is exactly "1". An
    // unknown CFOP gives false.
    return !linhas.isEmpty() && linhas[0][0].toString().trimmed() == QLatin1String("1");
}

bool TNotaEntradaDAO::FornecedorProdutoExiste(int fornecedor, const QString& produto)
{
    // True when at least one supplier-product link exists. This method only reads and never
    // creates a link.
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 PK_FORNECEDORPRODUTO FROM FATFORNECEDORPRODUTO "
                                         "WHERE FK_CLIFOR = :FORNECEDOR AND FK_PRODUTO = ") +
                              notaentradadao::TextoParametro(QStringLiteral("PRODUTO")),
                          {{QStringLiteral("FORNECEDOR"), fornecedor}, {QStringLiteral("PRODUTO"), produto.trimmed()}})
                .isEmpty();
}

// Key of the processing work order tied to the note item. The result is 0 when there is none or
// the key is null.
qint64 TNotaEntradaDAO::OsBeneficiamentoDoItem(qint64 itemPedidoNota)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT PK_OSBENEF FROM OSBENEFICIAMENTO WHERE FK_ITEMPEDIDONOTA = :ITEM"),
                      {{QStringLiteral("ITEM"), itemPedidoNota}});
    return linhas.isEmpty() || linhas[0][0].isNull() ? 0 : linhas[0][0].toLongLong();
}

// Links of one freight bill to the notes it carried, in link-key order.
TSqlComando TNotaEntradaDAO::SqlConhecimentoNotas(int conhecimento)
{
    return {QStringLiteral("SELECT PK_CONHECIMENTOTRANSP, FK_PEDIDONOTACONHECIMENTO, FK_PEDIDONOTAORIGEM "
                           "FROM CONHECIMENTOTRANSPNOTALINK WHERE FK_PEDIDONOTACONHECIMENTO = :CONHECIMENTO "
                           "ORDER BY PK_CONHECIMENTOTRANSP"),
            {{QStringLiteral("CONHECIMENTO"), conhecimento}}};
}

// Deletes the note's batch-control moves recorded under the 'NE' and 'DV' document codes only.
// Other codes with the same ID stay.
void TNotaEntradaDAO::ExcluiMovimentosLote(int pkNota)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("DELETE FROM FATMOVCTRLLOTE WHERE ID = :NOTA AND DOCUMENTO IN ('NE', 'DV')"),
                {{QStringLiteral("NOTA"), pkNota}});
}

// Runs SP_PRECOMEDIO for a product carried by a freight bill, under document code 'CT'. The
// positional NULLs fill arguments this call does not use.
void TNotaEntradaDAO::ExecutaPrecoMedio(int empresa, int conhecimento, const QDate& data, const QString& produto,
                                      const TKxDecimal& valorUnitario, const TKxDecimal& quantidade)
{
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    // The stock table comes from the company's MetodoEstoque preference. Only an active, non-empty
    // preference record is read, and a blank result falls back to "PERM".
    QString tabela = pref && pref->Active() && !pref->IsEmpty()
        ? pref->GetFieldAsString(TPrefComercial::MetodoEstoque).trimmed()
        : QString();
    if (tabela.isEmpty())
        tabela = QStringLiteral("PERM");
    // The unit value goes rescaled to 4 decimal places, while the quantity goes as given.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO(:TABELA, :DATA, :EMPRESA, NULL, :CONHECIMENTO, NULL, "
                               ":PRODUTO, 'CT', :QTDE, NULL, :UNITARIO, NULL)"),
                {{QStringLiteral("TABELA"), tabela},
                 {QStringLiteral("DATA"), data},
                 {QStringLiteral("EMPRESA"), empresa},
                 {QStringLiteral("CONHECIMENTO"), conhecimento},
                 {QStringLiteral("PRODUTO"), produto.trimmed()},
                 {QStringLiteral("QTDE"), QVariant::fromValue(quantidade)},
                 {QStringLiteral("UNITARIO"), QVariant::fromValue(valorUnitario.Rescaled(4))}});
}

// Inserts a supplier-product link without checking for an existing one. The key comes from NextID
// on the same connection used for the insert.
void TNotaEntradaDAO::InsereFornecedorProduto(int fornecedor, const QString& produto)
{
    TKxConnection* conexao = GetDefaultConnection();
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO FATFORNECEDORPRODUTO (PK_FORNECEDORPRODUTO, FK_PRODUTO, FK_CLIFOR) "
                               "VALUES (:CHAVE, :PRODUTO, :FORNECEDOR)"),
                {{QStringLiteral("CHAVE"), conexao->NextID(QStringLiteral("FATFORNECEDORPRODUTO"), false)},
                 {QStringLiteral("PRODUTO"), produto.trimmed()},
                 {QStringLiteral("FORNECEDOR"), fornecedor}});
}

// Opens the status list from SQLStatus. The caller owns the returned dataset.
std::unique_ptr<TKxDataSet> TNotaEntradaDAO::ListaStatus()
{
    return SQLStatus().CriaQuery();
}

// Parses a comma-separated key list so that only integers can reach SQL text. For example, " 10,
// 20,30," gives [10, 20, 30] and "10,,20" gives [10, 20]. Blank text gives an empty vector.
QVector<qint64> TNotaEntradaDAO::ChavesDeLista(const QString& lista)
{
    QString texto = lista.trimmed();
    // Drops one trailing comma. Empty parts are skipped by the split anyway.
    if (texto.endsWith(QLatin1Char(',')))
        texto.chop(1);
    QVector<qint64> chaves;
    for (const QString& parte : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 chave = parte.trimmed().toLongLong(&ok);
        // Any part that is not an integer aborts the whole list, and the message quotes the
        // original text. For example, "10, x" throws.
        if (!ok)
            throw EKxError(QStringLiteral("-Lista de itens inválida: %1").arg(lista));
        chaves.append(chave);
    }
    return chaves;
}

// Notes of document type '3' in the company, generated up to the date and waiting at one status.
// Stage 0 selects status 1 and any other stage selects status 2.
TSqlComando TNotaEntradaDAO::SqlNotasAProcessar(int empresa, int etapa, const QDate& data)
{
    return {QStringLiteral(
                "SELECT pn.pk_pedidoNota, cf.pk_cliFor, cf.nome, pn.numero, pn.totalGeral, pn.dataGeracao, "
                "cp.descricao AS CondPagto FROM PedidoNota pn "
                "INNER JOIN NotaEntrada nf ON (nf.pk_pedidoNota = pn.pk_pedidoNota) "
                "LEFT JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                "LEFT JOIN FatCondPagto cp ON (cp.pk_condPagto = pn.fk_condPagto) "
                "WHERE pn.tipoDocumento = '3' AND pn.fk_empresa = :EMPRESA AND pn.dataGeracao <= :DATA "
                "AND nf.fk_notaEntradaStatus = :STATUS"),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("DATA"), data},
             {QStringLiteral("STATUS"), etapa == 0 ? 1 : 2}}};
}

namespace notaentradadao {

// The incoming notes of the period for returns, with the statuses given.
TSqlComando NotasDevolucao(int empresa, const QDate& inicio, const QDate& fim, const QVector<int>& status)
{
    // Callers append conditions to this text, so it must end inside the WHERE clause with no ORDER
    // BY. Only the status list is inlined as text; the other values are parameters.
    return {QStringLiteral(
                "SELECT DISTINCT pn.pk_pedidoNota, pn.numero, pn.totalGeral, pn.fk_operNota, pn.tipoFrete, "
                "pn.fk_transp, pn.fk_transpRedesp, pn.totalDescontoItem, pn.dataGeracao, cf.pk_cliFor, cf.nome, "
                "ne.fk_NotaEntradaStatus, st.descricao AS StatusDescricao FROM PedidoNota pn "
                "INNER JOIN NotaEntrada ne ON (ne.pk_pedidoNota = pn.pk_pedidoNota) "
                "INNER JOIN FatOperNota op ON (op.pk_operNota = pn.fk_operNota) "
                "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                "LEFT JOIN NotaEntradaStatus st ON (st.pk_NotaEntradaStatus = ne.fk_NotaEntradaStatus) "
                "WHERE pn.fk_empresa = :EMPRESA AND pn.dataGeracao BETWEEN :INICIO AND :FIM "
                "AND ne.fk_NotaEntradaStatus IN (") +
                Lista(status) + QLatin1Char(')'),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("INICIO"), inicio}, {QStringLiteral("FIM"), fim}}};
}

} // namespace notaentradadao

// Returnable notes for the given processing flag, which is always filtered. Six statuses are
// allowed here, against four for the supplier variant.
TSqlComando TNotaEntradaDAO::SqlNotasDevolucao(int empresa, qint64 cliente, const QDate& inicio, const QDate& fim,
                                               const QString& beneficiamento)
{
    TSqlComando comando = notaentradadao::NotasDevolucao(empresa, inicio, fim, {2, 3, 4, 10, 7, 9});
    comando.Sql += QStringLiteral(" AND op.beneficiamento = :BENEFICIAMENTO");
    comando.Params.insert(QStringLiteral("BENEFICIAMENTO"), beneficiamento.trimmed());
    // A client key of 0 or less means all clients.
    if (cliente > 0) {
        comando.Sql += QStringLiteral(" AND cf.pk_clifor = :CLIENTE");
        comando.Params.insert(QStringLiteral("CLIENTE"), cliente);
    }
    // The ORDER BY is appended last, after every optional condition, or the SQL would be
    // malformed.
    comando.Sql += QStringLiteral(" ORDER BY cf.nome, pn.numero");
    return comando;
}

// An empty supplier list means all suppliers, not none. The four statuses must stay equal to those
// hard-coded in SqlFornecedoresDevolucao, so the supplier list and the note list agree.
TSqlComando TNotaEntradaDAO::SqlNotasDevolucaoFornecedores(int empresa, const QVector<qint64>& fornecedores,
                                                           const QDate& inicio, const QDate& fim)
{
    TSqlComando comando = notaentradadao::NotasDevolucao(empresa, inicio, fim, {4, 10, 7, 9});
    if (!fornecedores.isEmpty())
        comando.Sql += QStringLiteral(" AND cf.pk_clifor IN (") + notaentradadao::Lista(fornecedores) +
                       QLatin1Char(')');
    comando.Sql += QStringLiteral(" ORDER BY cf.nome, pn.numero");
    return comando;
}

TSqlComando TNotaEntradaDAO::SqlFornecedoresDevolucao(int empresa, const QDate& inicio, const QDate& fim)
{
    return {QStringLiteral(
                "SELECT DISTINCT cf.pk_cliFor, cf.nome FROM PedidoNota pn "
                "INNER JOIN NotaEntrada ne ON (ne.pk_pedidoNota = pn.pk_pedidoNota) "
                "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                "WHERE pn.fk_empresa = :EMPRESA AND pn.dataGeracao BETWEEN :INICIO AND :FIM "
                "AND ne.fk_NotaEntradaStatus IN (4, 10, 7, 9) ORDER BY cf.nome"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("INICIO"), inicio}, {QStringLiteral("FIM"), fim}}};
}

// Items of the note with quantity still left to return. A null returned quantity counts as 0, so
// quantity 10 with 4 returned is listed and with 10 returned is not.
TSqlComando TNotaEntradaDAO::SqlItensDevolviveis(qint64 nota)
{
    return {QStringLiteral(
                "SELECT ipn.fk_produto, ipn.numeroItem, ipn.fk_pedidoNota, ipn.descricao, ipn.quantidade, "
                "ipn.vlrUnitario, inf.qtdDevolvida, ipn.fk_unidadeFisica, ipn.pk_itemPedidoNota "
                "FROM ItemPedidoNota ipn INNER JOIN ItemNota inf ON (inf.pk_itemPedidoNota = ipn.pk_itemPedidoNota) "
                "WHERE ipn.fk_pedidoNota = :NOTA AND ipn.quantidade > COALESCE(inf.qtdDevolvida, 0) "
                "ORDER BY ipn.numeroItem"),
            {{QStringLiteral("NOTA"), nota}}};
}

// Outgoing notes of a client in the company, with the status description when one is set.
TSqlComando TNotaEntradaDAO::SqlNotasSaidaCliente(int empresa, qint64 cliente)
{
    return {QStringLiteral(
                "SELECT DISTINCT pn.pk_pedidoNota AS \"código\", pn.numero, pn.fk_operNota, pn.dataGeracao, "
                "cf.pk_cliFor, cf.nome, st.descricao AS StatusDescricao FROM PedidoNota pn "
                "INNER JOIN NotaSaida ns ON (ns.pk_pedidoNota = pn.pk_pedidoNota) "
                "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                "LEFT JOIN NotaSaidaStatus st ON (st.pk_NotaSaidaStatus = ns.fk_notaSaidaStatus) "
                "WHERE pn.fk_empresa = :EMPRESA AND cf.pk_cliFor = :CLIENTE"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}}};
}

// Same lookup as CfopCompraVenda, returned as a command to open and without the CAST on the
// parameter.
TSqlComando TNotaEntradaDAO::SqlOperCompraVenda(const QString& cfop)
{
    return {QStringLiteral("SELECT OPERCOMPRAVENDA FROM FATCFOP WHERE PK_CFOP = :CFOP"),
            {{QStringLiteral("CFOP"), cfop.trimmed()}}};
}

// Command form of the FornecedorProdutoExiste lookup, returning every matching link key instead of
// a bool.
TSqlComando TNotaEntradaDAO::SqlFornecedorProduto(qint64 fornecedor, const QString& produto)
{
    return {QStringLiteral(
                "SELECT PK_FORNECEDORPRODUTO FROM FATFORNECEDORPRODUTO WHERE FK_CLIFOR = :FORNECEDOR "
                "AND FK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("FORNECEDOR"), fornecedor}, {QStringLiteral("PRODUTO"), produto.trimmed()}}};
}

TSqlComando TNotaEntradaDAO::SqlPesquisaConhecimentos()
{
    return {QStringLiteral(
                "SELECT pn.numero AS \"Número\", pn.pk_pedidoNota AS \"ID\", n.dataEmissao AS \"Data Emissão\", "
                "st.descricao AS \"Status\", cf.pk_cliFor AS \"Código Fornecedor\", "
                "cf.nome AS \"Nome Fornecedor\" FROM NotaEntrada ne "
                "INNER JOIN Nota n ON (n.pk_pedidoNota = ne.pk_pedidoNota) "
                "INNER JOIN PedidoNota pn ON (pn.pk_pedidoNota = ne.pk_pedidoNota) "
                "INNER JOIN FatOperNota op ON (op.pk_operNota = pn.fk_operNota AND op.conhecimentotransporte = '1') "
                "LEFT JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor) "
                "LEFT JOIN NotaEntradaStatus st ON (st.pk_NotaEntradaStatus = ne.fk_NotaEntradaStatus) "
                "WHERE pn.fk_empresa = :EMPRESA"),
            {{QStringLiteral("EMPRESA"), notaentradadao::Empresa()}}};
}

// Every incoming note with its supplier, with no company or status filter. Notes with no supplier
// row are dropped by the inner join.
TSqlComando TNotaEntradaDAO::SqlNotasParaConhecimento()
{
    return {QStringLiteral("SELECT pn.numero AS \"Número\", pn.pk_pedidoNota AS \"ID\", n.dataEmissao AS \"Emissão\", "
                           "cf.nome AS \"Fornecedor\" FROM PedidoNota pn "
                           "INNER JOIN NotaEntrada ne ON (ne.pk_pedidoNota = pn.pk_pedidoNota) "
                           "INNER JOIN Nota n ON (n.pk_pedidoNota = pn.pk_pedidoNota) "
                           "INNER JOIN AllCliFor cf ON (cf.pk_cliFor = pn.fk_clifor)"),
            {}};
}

// Incoming notes that carry an NF-e key. Notes without a supplier are still listed, with a null
// name.
TSqlComando TNotaEntradaDAO::SqlNotasComChaveNFe()
{
    return {QStringLiteral("SELECT pn.numero AS \"Número\", n.dataEmissao AS \"Emissão\", "
                           "cf.nome AS \"Cliente\", n.id_nfe AS \"Chave da NF-e\" FROM NotaEntrada ne "
                           "JOIN Nota n ON n.pk_pedidoNota = ne.pk_pedidoNota "
                           "JOIN PedidoNota pn ON pn.pk_pedidoNota = ne.pk_pedidoNota "
                           "LEFT JOIN AllCliFor cf ON cf.pk_cliFor = pn.fk_cliFor "
                           "WHERE n.id_nfe IS NOT NULL"),
            {}};
}

// Trimmed number of the note. An empty string is returned when the key does not exist.
QString TNotaEntradaDAO::NumeroNota(qint64 nota)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :NOTA"),
                      {{QStringLiteral("NOTA"), nota}});
    return linhas.isEmpty() ? QString() : linhas[0][0].toString().trimmed();
}

TSqlComando TNotaEntradaDAO::SqlNumeroRepetido(qint64 fornecedor, const QString& numero, const QString& serie,
                                               qint64 chave)
{
    // Unlike NumeroUnico, the status is not wrapped in COALESCE, so a note with a null status
    // never matches. It returns the matching numbers for the caller to test instead of a bool.
    return {QStringLiteral(
                "SELECT PN.NUMERO FROM NotaEntrada ne "
                "INNER JOIN Nota n ON (n.pk_pedidoNota = ne.pk_pedidoNota) "
                "INNER JOIN PedidoNota PN ON (PN.pk_pedidoNota = ne.pk_pedidoNota) "
                "WHERE ne.fk_notaEntradaStatus <> 5 AND PN.fk_clifor = :FORNECEDOR AND PN.NUMERO = :NUMERO "
                "AND n.fk_serieNota = :SERIE AND PN.pk_pedidoNota <> :CHAVE"),
            {{QStringLiteral("FORNECEDOR"), fornecedor},
             {QStringLiteral("NUMERO"), numero.trimmed()},
             {QStringLiteral("SERIE"), serie.trimmed()},
             {QStringLiteral("CHAVE"), chave}}};
}

// The item list is parsed by ChavesDeLista when the command is built, so bad text throws here. An
// empty list yields a query with no rows.
TSqlComando TNotaEntradaDAO::SqlNotasDosItens(const QString& itens)
{
    return {QStringLiteral(
                "SELECT DISTINCT P.NUMERO, N.DATAEMISSAO FROM ItemPedidoNota IP "
                "INNER JOIN PedidoNota P ON (P.pk_pedidoNota = IP.fk_pedidoNota) "
                "INNER JOIN Nota N ON (N.pk_pedidoNota = P.pk_pedidoNota) "
                "WHERE IP.PK_ITEMPEDIDONOTA IN (") +
                notaentradadao::Lista(ChavesDeLista(itens)) + QLatin1Char(')'),
            {}};
}

// The order reference is taken from the Pedido row when one exists, else from the NotaSaida row of
// the same document.
TSqlComando TNotaEntradaDAO::SqlPedidosDosItens(const QString& itens)
{
    return {QStringLiteral(
                "SELECT DISTINCT P.numero, COALESCE(PD.seupedido, S.seupedido) AS seupedido FROM ItemPedidoNota I "
                "INNER JOIN PedidoNota P ON (P.pk_pedidoNota = I.fk_pedidoNota) "
                "LEFT JOIN Pedido PD ON (PD.pk_pedidoNota = P.pk_pedidoNota) "
                "LEFT JOIN NotaSaida S ON (S.pk_pedidoNota = P.pk_pedidoNota) "
                "WHERE I.pk_itempedidonota IN (") +
                notaentradadao::Lista(ChavesDeLista(itens)) + QLatin1Char(')'),
            {}};
}

void TNotaEntradaDAO::AtualizaProximaNota(int empresa, const QString& serie, const QString& numero)
{
    // Only a positive integer number can move the counter. "000045" is accepted, while "0" and
    // "45A" throw.
    bool ok = false;
    const qint64 valor = numero.trimmed().toLongLong(&ok);
    if (!ok || valor <= 0)
        throw EKxError(QStringLiteral("-Número de nota inválido para a numeração da série: %1").arg(numero.trimmed()));
    // The counter row stays locked until the caller's transaction ends, so
    // two workstations numbering the series wait for each other.
    std::unique_ptr<TKxDataSet> contador = TNotaSaidaDAO::SelecionaSerieComLock(empresa, serie.trimmed());
    // A series with no counter row for the company is silently left alone.
    if (!contador || contador->IsEmpty())
        return;
    // Sets the counter to one past the number used, never lowering it, and a null counter counts
    // as 0. For example, counter 40 with number 45 becomes 46, and number 30 leaves it at 40.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = :PROXIMA "
                               "WHERE PK_SERIENOTAEMPRESA = :CHAVE AND COALESCE(PROXIMANOTA, 0) < :PROXIMA"),
                {{QStringLiteral("PROXIMA"), valor + 1},
                 {QStringLiteral("CHAVE"), contador->Fields(0)->AsLargeInt()}});
}
