#include "notaentradadao.h"

#include "empresa.h"
#include "prefcomercial.h"
#include "kxconnection.h"
#include "runtimesession.h"
#include "kxsql.h"

namespace notaentradadao {

constexpr int kStatusCancelada = 5;

qlonglong ChaveOuNenhuma(const QVariant& chave)
{
    bool ok = false;
    const qlonglong valor = chave.toLongLong(&ok);
    return ok ? valor : -1;
}

} // namespace notaentradadao

bool TNotaEntradaDAO::NumeroExistente(int fornecedor, const QString& numero, const QString& serie,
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
    return !linhas.isEmpty();
}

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

QString TextoParametro(const QString& nome)
{
    return QStringLiteral("CAST(:%1 AS VARCHAR(8191))").arg(nome);
}

constexpr int kOrigemNotaEntrada = 220;

} // namespace notaentradadao

TSqlComando TNotaEntradaDAO::SQLNotas()
{
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    return {QStringLiteral(
                "SELECT P.PK_PEDIDONOTA AS \"ID\", P.NUMERO AS \"Número\", N.FK_SERIENOTA AS \"Série\", "
                "C.NOME AS \"Fornecedor\", N.DATAEMISSAO AS \"Dt.Emissão\", E.DATAENTRADA AS \"Dt.Entrada\", "
                "P.TOTALGERAL AS \"Valor Total\", S.DESCRICAO AS \"Status\", E.FK_NOTAENTRADASTATUS "
                "FROM PEDIDONOTA P "
                "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                "INNER JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = P.FK_CLIFOR "
                "LEFT JOIN NOTAENTRADASTATUS S ON S.PK_NOTAENTRADASTATUS = E.FK_NOTAENTRADASTATUS "
                "WHERE P.FK_EMPRESA = :EMPRESA ORDER BY E.DATAENTRADA DESC, P.PK_PEDIDONOTA DESC"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TNotaEntradaDAO::SQLTitulosNota(int pkNota)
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

QString TNotaEntradaDAO::GetProximoNumero(int empresa, const QString& serie)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_EMPRESA = :EMPRESA "
                                     "AND FK_SERIENOTA = ") +
                          notaentradadao::TextoParametro(QStringLiteral("SERIE")),
                      {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serie.trimmed()}});
    const qlonglong proxima = linhas.isEmpty() || linhas[0][0].isNull() ? 0 : linhas[0][0].toLongLong();
    return QString::number(proxima).rightJustified(6, QLatin1Char('0'));
}

QDate TNotaEntradaDAO::GetDataLimite(int empresa, const QString& serie, const QVector<int>& statusExcluidos)
{
    QString condicao;
    QVariantMap params{{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serie.trimmed()}};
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
    if (!condicao.isEmpty())
        sql += QStringLiteral(" AND COALESCE(E.FK_NOTAENTRADASTATUS, 0) NOT IN (") + condicao + QLatin1Char(')');
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql, params);
    return linhas.isEmpty() || linhas[0][0].isNull() ? QDate() : linhas[0][0].toDate();
}

void TNotaEntradaDAO::RenumeraTitulos(int pkNota, const QString& numero)
{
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
    return !linhas.isEmpty() && linhas[0][0].toString().trimmed() == QLatin1String("1");
}

bool TNotaEntradaDAO::FornecedorProdutoExiste(int fornecedor, const QString& produto)
{
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 PK_FORNECEDORPRODUTO FROM FATFORNECEDORPRODUTO "
                                         "WHERE FK_CLIFOR = :FORNECEDOR AND FK_PRODUTO = ") +
                              notaentradadao::TextoParametro(QStringLiteral("PRODUTO")),
                          {{QStringLiteral("FORNECEDOR"), fornecedor}, {QStringLiteral("PRODUTO"), produto.trimmed()}})
                .isEmpty();
}

TSqlComando TNotaEntradaDAO::SQLLinksConhecimento(int conhecimento)
{
    return {QStringLiteral("SELECT PK_CONHECIMENTOTRANSP, FK_PEDIDONOTACONHECIMENTO, FK_PEDIDONOTAORIGEM "
                           "FROM CONHECIMENTOTRANSPNOTALINK WHERE FK_PEDIDONOTACONHECIMENTO = :CONHECIMENTO "
                           "ORDER BY PK_CONHECIMENTOTRANSP"),
            {{QStringLiteral("CONHECIMENTO"), conhecimento}}};
}

void TNotaEntradaDAO::ExcluiMovimentosLote(int pkNota)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("DELETE FROM FATMOVCTRLLOTE WHERE ID = :NOTA AND DOCUMENTO IN ('NE', 'DV')"),
                {{QStringLiteral("NOTA"), pkNota}});
}

void TNotaEntradaDAO::GravaCustoFrete(int empresa, int conhecimento, const QDate& data, const QString& produto,
                                      const TKxDecimal& valorUnitario, const TKxDecimal& quantidade)
{
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    QString tabela = pref && pref->Active() && !pref->IsEmpty()
        ? pref->GetFieldAsString(TPrefComercial::MetodoEstoque).trimmed()
        : QString();
    if (tabela.isEmpty())
        tabela = QStringLiteral("PERM");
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
