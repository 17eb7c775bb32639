#include "cpagdao.h"

#include "finfiltros.h"
#include "titulo.h"

#include "checkacess.h"
#include "clifordao.h"
#include "cooperador.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "session.h"
#include "workflow.h"

#include <QStringList>
#include <QVariant>

namespace cpagdao {

using finfiltros::EmpresaCarregada;
using finfiltros::ListaChaves;

// The cells whose titles the logged user is restricted to; empty when he sees
// every title of the company (no right to see by cell, or no cell).
QList<int> CelulasDoUsuario()
{
    TCheckAcess* acesso = RunTimeSession()->GetWorkFlow()->GetCheckAcess();
    if (!acesso || !acesso->Ativo() || !acesso->TemAcesso(QStringLiteral("actVisualizarTitulosPorCelula")))
        return {};
    TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador();
    return usuario ? usuario->GetCelulas() : QList<int>();
}

void ConfereQuantidade(int quantos)
{
    if (quantos <= 0)
        throw EKxError(QStringLiteral("-Informe uma quantidade de fornecedores maior que zero."));
}

bool FlagPreferencia(const char* coluna)
{
    // The column name is one of three fixed names, never outside text.
    const QVariant valor =
        TSqlComando{QStringLiteral("SELECT FIRST 1 %1 FROM FINPREFERENCIA WHERE FK_EMPRESAS = :EMPRESA "
                                   "ORDER BY PK_PREFERENCIA")
                        .arg(QString::fromLatin1(coluna)),
                    {{QStringLiteral("EMPRESA"), EmpresaCarregada()}}}
            .PrimeiroValor();
    return valor.toString().trimmed() == QLatin1String("1");
}

const QString kFromTitulos = QStringLiteral(
    " FROM FINCPAG CPAG INNER JOIN FINSITUACAO SIT ON SIT.PK_SITUACAO = CPAG.FK_SITUACAO "
    "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = CPAG.FK_CLIFOR ");

}  // namespace cpagdao

TSqlComando TCPagDAO::SqlRankingPrevisto(int empresa, int quantos, const QDate& dataIni, const QDate& dataFim)
{
    cpagdao::ConfereQuantidade(quantos);
    return {QStringLiteral("SELECT FIRST %1 CP.FK_CLIFOR, N.NOME, SUM(CP.VALORPARCELA * -1) AS TOTALPAGO "
                           "FROM FINCPAG CP INNER JOIN ALLCLIFOR N ON N.PK_CLIFOR = CP.FK_CLIFOR "
                           "INNER JOIN FINSITUACAO FS ON FS.PK_SITUACAO = CP.FK_SITUACAO "
                           "WHERE CP.FK_EMPRESAS = :EMPRESA AND CP.DTPREVISAOPAG BETWEEN :DATAINI AND :DATAFIM "
                           "AND CP.FK_SITUACAO <> 3 AND ROWNUM <= %1 "
                           "GROUP BY CP.FK_CLIFOR, N.NOME ORDER BY 3")
                .arg(quantos),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("DATAINI"), dataIni},
             {QStringLiteral("DATAFIM"), dataFim}}};
}

TSqlComando TCPagDAO::SqlRankingPago(int empresa, int quantos, const QDate& dataIni, const QDate& dataFim)
{
    cpagdao::ConfereQuantidade(quantos);
    return {QStringLiteral("SELECT FIRST %1 CP.FK_CLIFOR, N.NOME, SUM(BX.VALORDOCTOPAG * -1) AS TOTALPAGO "
                           "FROM FINCPAG CP INNER JOIN FINCPAGDOCBAIXALINK LK ON LK.FK_CPAG = CP.PK_CPAG "
                           "INNER JOIN FINCPAGDOCBAIXA BX ON BX.PK_CPAGDOCBAIXA = LK.FK_CPAGDOCBAIXA "
                           "INNER JOIN ALLCLIFOR N ON N.PK_CLIFOR = CP.FK_CLIFOR "
                           "INNER JOIN FINSITUACAO FS ON FS.PK_SITUACAO = CP.FK_SITUACAO "
                           "WHERE CP.FK_EMPRESAS = :EMPRESA AND BX.DTPAGAMENTO BETWEEN :DATAINI AND :DATAFIM "
                           "AND BX.FK_SITUACAO IN (9, 10) AND ROWNUM <= %1 "
                           "GROUP BY CP.FK_CLIFOR, N.NOME ORDER BY 3")
                .arg(quantos),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("DATAINI"), dataIni},
             {QStringLiteral("DATAFIM"), dataFim}}};
}

TSqlComando TCPagDAO::SqlTitulosDaBaixa(qint64 baixa)
{
    return {QStringLiteral("SELECT CP.* FROM FINCPAGDOCBAIXA BX "
                           "INNER JOIN FINCPAGDOCBAIXALINK LK ON LK.FK_CPAGDOCBAIXA = BX.PK_CPAGDOCBAIXA "
                           "INNER JOIN FINCPAG CP ON CP.PK_CPAG = LK.FK_CPAG WHERE BX.PK_CPAGDOCBAIXA = :BAIXA"),
            {{QStringLiteral("BAIXA"), baixa}}};
}

TSqlComando TCPagDAO::SqlFluxoApropriacao(const QString& empresas, const QString& contas, bool saldoSimples,
                                          bool excluiCobranca, int planoAlternativo, bool aPartirDeHoje,
                                          bool anteriorAHoje, bool porMes, const QDate& dataIni, const QDate& dataFim,
                                          const QString& centrosCusto)
{
    return titulo::SqlFluxoApropriacao(titulo::Pagar, empresas, contas, saldoSimples, excluiCobranca, planoAlternativo,
                                       aPartirDeHoje, anteriorAHoje, porMes, dataIni, dataFim, centrosCusto);
}

TSqlComando TCPagDAO::SqlTitulos(const TSqlComando& condicao)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
                      "SELECT CPAG.NUMDOCTO AS \"Documento\", CPAG.PK_CPAG AS \"ID\", CPAG.DESCRICAO AS \"Descrição\", "
                      "CLI.NOME AS \"Nome Fornecedor\", CLI.CPF AS \"CPF/Cnpj\", SIT.DESCRICAO AS \"Situação\", "
                      "CPAG.VALORPARCELA AS \"Valor Parcela\", "
                      "CASE CPAG.FK_SITUACAO WHEN 10 THEN 0 "
                      "ELSE (COALESCE(CPAG.VALORPARCELA, 0) - COALESCE(CPAG.VALORBRUTOPAGO, 0)) END AS \"Valor a Pagar\", "
                      "CPAG.DTEMISSAO AS \"Data Emissão\", CPAG.DTVENCIMENTO AS \"Data Vencimento\", "
                      "CPAG.DTPREVISAOPAG AS \"Data Previsão\", CPAG.DTLIQUIDACAO AS \"Data Liquidação\", "
                      "CPAG.FK_ORIGEMDOC AS \"Origem Doc\", CPAG.FK_ORIGEMDOCID AS \"Código Origem Doc\", "
                      "CPAG.FK_CLIFOR AS \"Fornecedor\", CPAG.NUMBANCARIO AS \"Número Bancário\", "
                      "CPAG.NUMBORDERO AS \"Número Borderô\", CPAG.DOCTOINTERNO AS \"Referência\"") +
                  cpagdao::kFromTitulos + QStringLiteral("WHERE CPAG.FK_EMPRESAS = :CPAG_EMPRESA");
    comando.Params.insert(QStringLiteral("CPAG_EMPRESA"), cpagdao::EmpresaCarregada());
    if (!condicao.Sql.trimmed().isEmpty()) {
        for (auto it = condicao.Params.constBegin(); it != condicao.Params.constEnd(); ++it) {
            if (it.key().startsWith(QStringLiteral("CPAG_"), Qt::CaseInsensitive))
                throw EKxError(QStringLiteral("Parâmetro reservado na condição da consulta de títulos: ") + it.key());
            comando.Params.insert(it.key(), it.value());
        }
        // The caller's condition is its own group, so an OR in it cannot
        // reach past the company and cell filters.
        comando.Sql += QStringLiteral(" AND (") + condicao.Sql + QLatin1Char(')');
    }
    const QList<int> celulas = cpagdao::CelulasDoUsuario();
    if (!celulas.isEmpty()) {
        QStringList lista;
        for (int celula : celulas)
            lista << QString::number(celula);
        comando.Sql += QStringLiteral(" AND CPAG.FK_CELULA IN (") + lista.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return comando;
}

TSqlComando TCPagDAO::SqlSituacoes()
{
    return {QStringLiteral("SELECT PK_SITUACAO, DESCRICAO FROM FINSITUACAO WHERE TIPO <> 'R' ORDER BY PK_SITUACAO"), {}};
}

std::unique_ptr<TKxDataSet> TCPagDAO::Situacoes()
{
    std::unique_ptr<TKxDataSet> query = SqlSituacoes().CriaQuery();
    query->Open();
    return query;
}

TSqlComando TCPagDAO::SqlMovimentosTitulo(qint64 titulo)
{
    const QString colunas = QStringLiteral(
        "SELECT MOV.NUMDOCTO AS \"Nro Docto\", MOV.DTMOVTO AS \"Data Movto\", MOV.VALORMOVTO AS \"Valor Movto\", "
        "MOV.DESCRICAO AS \"Descrição\", MOV.DTOCORRENCIA AS \"Data Ocorrência\", "
        "MOV.DTCONCILIACAO AS \"Data Conciliação\", MOV.FK_SITUACAO AS \"Situação\", MOV.PK_MOVCTACORR "
        "FROM FINMOVCTACORR MOV ");
    return {colunas +
                QStringLiteral("WHERE MOV.FK_ORIGEMDOC = 60 AND MOV.FK_SITUACAO <> 4 AND MOV.FK_ORIGEMDOCID IN "
                               "(SELECT LK.FK_CPAGDOCBAIXA FROM FINCPAGDOCBAIXALINK LK WHERE LK.FK_CPAG = :TITULO) "
                               "UNION ") +
                colunas +
                QStringLiteral("WHERE MOV.FK_ORIGEMDOC = 110 AND MOV.FK_SITUACAO <> 4 AND MOV.FK_ORIGEMDOCID IN "
                               "(SELECT CQ.FK_CPAGCHEQUE FROM FINCPAGCHEQUELINK CQ "
                               "INNER JOIN FINCPAGDOCBAIXALINK LK ON LK.FK_CPAGDOCBAIXA = CQ.FK_CPAGDOCBAIXA "
                               "WHERE LK.FK_CPAG = :TITULO)"),
            {{QStringLiteral("TITULO"), titulo}}};
}

TSqlComando TCPagDAO::SqlTitulosPeriodo(int empresa, const QString& tipoData, const QDate& dataIni,
                                        const QDate& dataFim, qint64 fornecedor)
{
    const QString campoData =
        tipoData == QStringLiteral("V") ? QStringLiteral("CPAG.DTVENCIMENTO") : QStringLiteral("CPAG.DTPREVISAOPAG");
    TSqlComando comando;
    comando.Sql =
        QStringLiteral(
            "SELECT CPAG.NUMDOCTO, CPAG.VALORPARCELA, CPAG.VALORBRUTOPAGO, "
            "(COALESCE(CPAG.VALORPARCELA, 0) + (COALESCE(CPAG.VALORJUROS, 0) + COALESCE(CPAG.VALORMULTA, 0) + "
            "COALESCE(CPAG.VALOROUTROSACRES, 0)) - (COALESCE(CPAG.VALORDESCONTO, 0) + "
            "COALESCE(CPAG.VALORABATIMENTO, 0) + COALESCE(CPAG.VALOROUTRASDEDUC, 0))) - "
            "COALESCE(CPAG.VALORBRUTOPAGO, 0) AS SALDOPAGAR, "
            "CPAG.FK_CLIFOR, CPAG.DTPREVISAOPAG, CPAG.DTVENCIMENTO, CLI.NOME, SIT.DESCRICAO, CPAG.DTEMISSAO, "
            "CPAG.PK_CPAG, CPAG.FK_CONTACORRENTE, VWCTA.CONTA") +
        cpagdao::kFromTitulos +
        QStringLiteral("LEFT JOIN VIEWALLCONTACORRENTE VWCTA ON VWCTA.PK_CONTACORRENTE = CPAG.FK_CONTACORRENTE "
                       "WHERE CPAG.FK_SITUACAO IN (1, 9) AND CPAG.FK_EMPRESAS = :EMPRESA AND ") +
        campoData + QStringLiteral(" BETWEEN :DATAINI AND :DATAFIM");
    comando.Params = {{QStringLiteral("EMPRESA"), empresa},
                      {QStringLiteral("DATAINI"), dataIni},
                      {QStringLiteral("DATAFIM"), dataFim}};
    if (fornecedor != 0) {
        comando.Sql += QStringLiteral(" AND CPAG.FK_CLIFOR = :FORNECEDOR");
        comando.Params.insert(QStringLiteral("FORNECEDOR"), fornecedor);
    }
    comando.Sql += QStringLiteral(" ORDER BY ") + campoData + QStringLiteral(", CPAG.NUMDOCTO");
    return comando;
}

TSqlComando TCPagDAO::SqlTitulosAprovacao(int situacao)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
                      "SELECT CPAG.NUMDOCTO AS \"Documento\", "
                      "CAST(CPAG.FK_CLIFOR AS VARCHAR(20)) || ' - ' || CLI.NOME AS \"Nome Fornecedor\", "
                      "CPAG.DESCRICAO AS \"Descrição\", CLI.CPF AS \"CPF/Cnpj\", SIT.DESCRICAO AS \"Situação\", "
                      "CPAG.VALORPARCELA AS \"Valor Parcela\", CPAG.PK_CPAG AS \"ID\", "
                      "CPAG.DTEMISSAO AS \"Data Emissão\", CPAG.DTVENCIMENTO AS \"Data Vencimento\", "
                      "CPAG.DTPREVISAOPAG AS \"Data Previsão\", CPAG.FK_ORIGEMDOCID AS \"Código Origem Doc\", "
                      "CPAG.FK_CELULA, CPAG.NUMBORDERO AS \"Número Borderô\", CPAG.DOCTOINTERNO AS \"Referência\"") +
                  cpagdao::kFromTitulos +
                  QStringLiteral("WHERE CPAG.FK_EMPRESAS = :EMPRESA AND SIT.PK_SITUACAO = :SITUACAO");
    comando.Params = {{QStringLiteral("EMPRESA"), cpagdao::EmpresaCarregada()},
                      {QStringLiteral("SITUACAO"), situacao}};
    const QList<int> celulas = cpagdao::CelulasDoUsuario();
    if (!celulas.isEmpty()) {
        comando.Sql += QStringLiteral(" AND CPAG.FK_CELULA = :CELULA");
        comando.Params.insert(QStringLiteral("CELULA"), celulas.first());
    }
    return comando;
}

bool TCPagDAO::AprovaAlcada()
{
    return cpagdao::FlagPreferencia("APROVAALCADA");
}

bool TCPagDAO::AprovaFiscal()
{
    return cpagdao::FlagPreferencia("APROVAFISCAL");
}

bool TCPagDAO::AprovaControladoria()
{
    return cpagdao::FlagPreferencia("APROVACONTROLADORIA");
}
