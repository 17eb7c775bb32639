#include "crecdao.h"

#include "finfiltros.h"
#include "titulo.h"

#include "clifordao.h"
#include "cooperador.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

namespace crecdao {

using finfiltros::EmpresaCarregada;
using finfiltros::ListaChaves;

// The open amount of a title as the credit figures count it.
const QString kSaldoAberto = QStringLiteral(
    "(COALESCE(CR.VALORPARCELA, 0) + (COALESCE(CR.VALORJUROS, 0) + COALESCE(CR.VALORMULTA, 0) + "
    "COALESCE(CR.VALOROUTROSACRES, 0))) - (COALESCE(CR.VALORDESCONTO, 0) + COALESCE(CR.VALORADIANTAMENTO, 0) + "
    "COALESCE(CR.VALOROUTRASDEDUC, 0)) - COALESCE(CR.VALORBRUTORECEBIDO, 0)");

bool LimitePorEmpresa()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return false;
    TPrefComercial* preferencia = empresa->GetPrefComercial();
    return preferencia && preferencia->Active() && !preferencia->IsEmpty() &&
           preferencia->GetFieldAsBoolean(TPrefComercial::UtilizarLimiteCreditoEmpresa);
}

void ConfereQuantidade(int quantos)
{
    if (quantos <= 0)
        throw EKxError(QStringLiteral("-Informe uma quantidade de clientes maior que zero."));
}

}  // namespace crecdao

TSqlComando TCRecDAO::SqlRankingEmitidos(int empresa, int quantos, const QString& tipoData, const QDate& dataIni,
                                         const QDate& dataFim)
{
    crecdao::ConfereQuantidade(quantos);
    const QString campoData =
        tipoData == QStringLiteral("Previsão") ? QStringLiteral("CR.DTPREVISAOREC") : QStringLiteral("CR.DTEMISSAO");
    return {QStringLiteral("SELECT FIRST %1 CR.FK_CLIFOR, N.NOME, SUM(CR.VALORPARCELA * -1) AS TOTALRECEBIDO, "
                           "CAST(0.00 AS NUMERIC(18,2)) AS PERCENTUAL, CAST(NULL AS VARCHAR(30)) AS MUNICIPIO, "
                           "CAST(NULL AS VARCHAR(2)) AS ESTADO "
                           "FROM FINCREC CR INNER JOIN FINSITUACAO FS ON FS.PK_SITUACAO = CR.FK_SITUACAO "
                           "INNER JOIN ALLCLIFOR N ON N.PK_CLIFOR = CR.FK_CLIFOR "
                           "WHERE CR.FK_EMPRESAS = :EMPRESA AND %2 BETWEEN :DATAINI AND :DATAFIM "
                           "AND CR.FK_SITUACAO <> 3 AND ROWNUM <= %1 "
                           "GROUP BY CR.FK_CLIFOR, N.NOME ORDER BY 3")
                .arg(quantos)
                .arg(campoData),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("DATAINI"), dataIni},
             {QStringLiteral("DATAFIM"), dataFim}}};
}

TSqlComando TCRecDAO::SqlRankingRecebidos(int empresa, int quantos, const QDate& dataIni, const QDate& dataFim)
{
    crecdao::ConfereQuantidade(quantos);
    // The occurrence is a date and time: the last day counts to its end.
    return {QStringLiteral("SELECT FIRST %1 CR.FK_CLIFOR, N.NOME, SUM(BX.VALORDOCTOREC * -1) AS TOTALRECEBIDO, "
                           "CAST(0.00 AS NUMERIC(18,2)) AS PERCENTUAL, CAST(NULL AS VARCHAR(30)) AS MUNICIPIO, "
                           "CAST(NULL AS VARCHAR(2)) AS ESTADO "
                           "FROM FINCREC CR INNER JOIN FINCRECDOCBAIXALINK LK ON LK.FK_CREC = CR.PK_CREC "
                           "INNER JOIN FINCRECDOCBAIXA BX ON BX.PK_CRECDOCBAIXA = LK.FK_CRECDOCBAIXA "
                           "INNER JOIN ALLCLIFOR N ON N.PK_CLIFOR = CR.FK_CLIFOR "
                           "INNER JOIN FINSITUACAO FS ON FS.PK_SITUACAO = CR.FK_SITUACAO "
                           "WHERE CR.FK_EMPRESAS = :EMPRESA AND BX.DTOCORRENCIA >= :DATAINI "
                           "AND BX.DTOCORRENCIA < :DATAFIM AND BX.FK_SITUACAO IN (9, 10) AND ROWNUM <= %1 "
                           "GROUP BY CR.FK_CLIFOR, N.NOME ORDER BY 3")
                .arg(quantos),
            {{QStringLiteral("EMPRESA"), empresa},
             {QStringLiteral("DATAINI"), QDateTime(dataIni, QTime(0, 0))},
             {QStringLiteral("DATAFIM"), QDateTime(dataFim.addDays(1), QTime(0, 0))}}};
}

TSqlComando TCRecDAO::SqlTitulosOrigem(qint64 origemId, int origem)
{
    return {QStringLiteral("SELECT * FROM FINCREC WHERE FK_ORIGEMDOCID = :ORIGEMID AND FK_ORIGEMDOC = :ORIGEM"),
            {{QStringLiteral("ORIGEMID"), origemId}, {QStringLiteral("ORIGEM"), origem}}};
}

std::unique_ptr<TKxDataSet> TCRecDAO::TitulosOrigem(qint64 origemId, int origem)
{
    std::unique_ptr<TKxDataSet> query = SqlTitulosOrigem(origemId, origem).CriaQuery();
    query->Open();
    return query;
}

TSqlComando TCRecDAO::SqlTitulosNotificacao(int empresa, int tipoData, const QDate& dataIni, const QDate& dataFim)
{
    const QString coluna = tipoData == 1   ? QStringLiteral("r.DtPrevisaoRec")
                           : tipoData == 2 ? QStringLiteral("r.DtEmissao")
                                           : QStringLiteral("r.DtVencimento");
    return {QStringLiteral("SELECT r.pk_CRec, r.NumDocto, c.email, c.PK_Clifor, c.PK_Clifor || ' - ' || c.Nome AS Cli, "
                           "r.ValorParcela, r.DtVencimento, c.Nome FROM FinCRec r "
                           "JOIN AllCliFor c ON (c.PK_CLIFOR = r.FK_CLifor) WHERE ")
                + coluna
                + QStringLiteral(" BETWEEN :DATAINI AND :DATAFIM AND r.FK_Situacao IN (1, 2, 4, 5, 9, 99, 15) "
                                 "AND COALESCE(r.fk_tipocobranca, '') NOT IN ('DA') AND r.Fk_Empresas = :EMPRESA "
                                 "ORDER BY r.DtVencimento, r.pk_CRec"),
            {{QStringLiteral("DATAINI"), dataIni},
             {QStringLiteral("DATAFIM"), dataFim},
             {QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TCRecDAO::SqlTitulosAtraso(int empresa)
{
    return {QStringLiteral("SELECT r.pk_CRec, r.NumDocto, r.valorparcela, c.PK_Clifor, c.Nome, r.dtprevisaorec, "
                           "CAST(KX_CURRENT_DATE() - r.dtprevisaorec AS INTEGER) AS Atraso FROM FinCRec r "
                           "JOIN AllCliFor c ON (c.PK_CLIFOR = r.FK_CLifor) "
                           "JOIN AllEmpresas e ON (e.Pk_Empresas = r.Fk_Empresas) "
                           "WHERE r.dtPrevisaoRec >= :INICIO AND r.dtPrevisaoRec < KX_CURRENT_DATE() "
                           "AND r.FK_Situacao IN (1, 2, 4, 5, 9, 99, 15) AND e.Pk_Empresas = :EMPRESA "
                           "ORDER BY r.dtprevisaorec, r.pk_CRec"),
            {{QStringLiteral("INICIO"), QDate(2006, 6, 1)}, {QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TCRecDAO::SqlDepartamentosContato()
{
    return {QStringLiteral("SELECT PK_DEPARTAMENTO, DESCRICAO FROM DEPARTCONTATO ORDER BY DESCRICAO"), {}};
}

TSqlComando TCRecDAO::SqlDuplicataAVencer(int empresa, qint64 cliente)
{
    return {QStringLiteral("SELECT SUM(CR.VALORPARCELA) AS DUPLICATAAVENCER FROM FINCREC CR "
                           "WHERE CR.FK_EMPRESAS = :EMPRESA AND CR.FK_CLIFOR = :CLIENTE AND CR.FK_SITUACAO = 1 "
                           "AND CR.DTVENCIMENTO >= KX_CURRENT_DATE()"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}}};
}

TSqlComando TCRecDAO::SqlDuplicataEmAberto(int empresa, qint64 cliente)
{
    return {QStringLiteral("SELECT SUM(CR.VALORPARCELA - COALESCE(CR.VALORRECEBIDO, 0)) AS DUPLICATAEMABERTO "
                           "FROM FINCREC CR WHERE CR.FK_EMPRESAS = :EMPRESA AND CR.FK_CLIFOR = :CLIENTE "
                           "AND CR.FK_SITUACAO IN (1, 4, 5, 2, 8, 9)"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}}};
}

TSqlComando TCRecDAO::SqlMediaAtraso(int empresa, qint64 cliente)
{
    // The day differences are integers: averaged as such the cents would be cut off.
    return {QStringLiteral("SELECT CAST(AVG(CAST(CAST(BX.DTRECEBIMENTO AS DATE) - CAST(CR.DTVENCIMENTO AS DATE) "
                           "AS NUMERIC(14,2))) AS NUMERIC(14,2)) AS MEDIAATRASO FROM FINCREC CR "
                           "INNER JOIN FINCRECDOCBAIXALINK LK ON LK.FK_CREC = CR.PK_CREC "
                           "INNER JOIN FINCRECDOCBAIXA BX ON BX.PK_CRECDOCBAIXA = LK.FK_CRECDOCBAIXA "
                           "WHERE CR.FK_EMPRESAS = :EMPRESA AND CR.FK_CLIFOR = :CLIENTE "
                           "AND CAST(BX.DTRECEBIMENTO AS DATE) > CAST(CR.DTVENCIMENTO AS DATE) "
                           "AND BX.FK_SITUACAO IN (9, 10)"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}}};
}

TSqlComando TCRecDAO::SqlCreditoCliente(int empresa, qint64 cliente)
{
    using crecdao::kSaldoAberto;
    TSqlComando comando;
    comando.Params = {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}};
    QString limite = QStringLiteral("CF.LIMITECREDITO");
    QString juncao;
    if (crecdao::LimitePorEmpresa()) {
        limite = QStringLiteral("LM.LIMITECREDITO");
        juncao = QStringLiteral(" LEFT JOIN ALLCLIFORLIMITECREDITO LM ON LM.PK_CLIFOR = CF.PK_CLIFOR "
                                "AND LM.PK_EMPRESAS = :EMPRESASESSAO");
        comando.Params.insert(QStringLiteral("EMPRESASESSAO"), crecdao::EmpresaCarregada());
    }
    comando.Sql = QStringLiteral("SELECT ") + limite +
                  QStringLiteral(" - (SELECT COALESCE(SUM(") + kSaldoAberto +
                  QStringLiteral("), 0) FROM FINCREC CR WHERE CR.FK_CLIFOR = CF.PK_CLIFOR "
                                 "AND CR.FK_EMPRESAS = :EMPRESA AND CR.FK_SITUACAO <> 3) AS CREDITODISPONIVEL, "
                                 "(SELECT COALESCE(SUM(") +
                  kSaldoAberto +
                  QStringLiteral("), 0) FROM FINCREC CR WHERE CR.FK_CLIFOR = CF.PK_CLIFOR "
                                 "AND CR.FK_EMPRESAS = :EMPRESA AND CR.FK_SITUACAO NOT IN (3, 9, 10)) "
                                 "AS CREDITOUTILIZADO FROM ALLCLIFOR CF") +
                  juncao + QStringLiteral(" WHERE CF.PK_CLIFOR = :CLIENTE");
    return comando;
}

TSqlComando TCRecDAO::SqlTitulosDaBaixa(qint64 baixa)
{
    return {QStringLiteral("SELECT CR.* FROM FINCRECDOCBAIXA BX "
                           "INNER JOIN FINCRECDOCBAIXALINK LK ON LK.FK_CRECDOCBAIXA = BX.PK_CRECDOCBAIXA "
                           "INNER JOIN FINCREC CR ON CR.PK_CREC = LK.FK_CREC WHERE BX.PK_CRECDOCBAIXA = :BAIXA"),
            {{QStringLiteral("BAIXA"), baixa}}};
}

namespace crecdao {

const QString kColunasAviso = QStringLiteral(
    "CLI.NOME, CR.FK_CLIFOR, CR.NUMDOCTO, CR.PK_CREC, CR.DTVENCIMENTO, MUN.MUNICIPIO, MUN.FK_UF, "
    "BAN.NOMECOMPLETO, CLI_END.CEP ");
const QString kJuncaoAviso = QStringLiteral(
    "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = CR.FK_CLIFOR "
    "LEFT JOIN ALLENDCLIFOR CLI_END ON CLI_END.FK_CLIFOR = CR.FK_CLIFOR AND CLI_END.ENDDEFAULT = '1' "
    "AND CLI_END.COMERCIAL = '1' "
    "LEFT JOIN ALLMUNICIPIO MUN ON MUN.PK_MUNICIPIO = CLI_END.FK_MUNICIPIO "
    "LEFT JOIN ALLCONTACORRENTE CC ON CC.PK_CONTACORRENTE = CR.FK_CONTACORRENTE "
    "LEFT JOIN ALLAGENCIABANCARIA AG ON AG.PK_AGENCIABANCARIA = CC.FK_AGENCIABANCARIA "
    "LEFT JOIN ALLBANCOS BAN ON BAN.PK_BANCOS = AG.FK_BANCO ");

}  // namespace crecdao

TSqlComando TCRecDAO::SqlTitulosInstrucao(bool aviso, int situacao, int conta, int empresa, const QDate& dataIni,
                                          const QDate& dataFim)
{
    TSqlComando comando;
    comando.Sql = aviso ? QStringLiteral("SELECT ") + crecdao::kColunasAviso + QStringLiteral("FROM FINCREC CR ") +
                              crecdao::kJuncaoAviso
                        : QStringLiteral("SELECT CR.* FROM FINCREC CR ");
    comando.Sql += QStringLiteral("WHERE CR.FK_EMPRESAS = :EMPRESA AND CR.DTEMISSAO BETWEEN :DATAINI AND :DATAFIM");
    comando.Params = {{QStringLiteral("EMPRESA"), empresa},
                      {QStringLiteral("DATAINI"), dataIni},
                      {QStringLiteral("DATAFIM"), dataFim}};
    if (situacao != 0) {
        comando.Sql += QStringLiteral(" AND CR.FK_SITUACAO = :SITUACAO");
        comando.Params.insert(QStringLiteral("SITUACAO"), situacao);
    }
    if (conta != 0) {
        comando.Sql += QStringLiteral(" AND CR.FK_CONTACORRENTE = :CONTA");
        comando.Params.insert(QStringLiteral("CONTA"), conta);
    }
    comando.Sql += QStringLiteral(" ORDER BY CR.DTVENCIMENTO");
    return comando;
}

TSqlComando TCRecDAO::SqlTitulosInstrucaoCobranca(int situacao, int empresa, int instrucao, const QDate& dataIni,
                                                  const QDate& dataFim)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT ") + crecdao::kColunasAviso + QStringLiteral("FROM FINCREC CR ") +
                  crecdao::kJuncaoAviso +
                  QStringLiteral("INNER JOIN FININSTRUCAOCOBRANCA IC ON IC.FK_CONTACORRENTECREDITO = CR.FK_CONTACORRENTE "
                                 "WHERE CR.FK_EMPRESAS = :EMPRESA AND CR.DTEMISSAO BETWEEN :DATAINI AND :DATAFIM");
    comando.Params = {{QStringLiteral("EMPRESA"), empresa},
                      {QStringLiteral("DATAINI"), dataIni},
                      {QStringLiteral("DATAFIM"), dataFim}};
    if (situacao != 0) {
        comando.Sql += QStringLiteral(" AND CR.FK_SITUACAO = :SITUACAO");
        comando.Params.insert(QStringLiteral("SITUACAO"), situacao);
    }
    if (instrucao != 0) {
        comando.Sql += QStringLiteral(" AND IC.PK_INSTRUCAOCOBRANCA = :INSTRUCAO");
        comando.Params.insert(QStringLiteral("INSTRUCAO"), instrucao);
    }
    comando.Sql += QStringLiteral(" ORDER BY CR.DTVENCIMENTO");
    return comando;
}

TSqlComando TCRecDAO::SqlFluxoApropriacao(const QString& empresas, const QString& contas, bool saldoSimples,
                                          bool excluiCobranca, int planoAlternativo, bool aPartirDeHoje,
                                          bool anteriorAHoje, bool porMes, const QDate& dataIni, const QDate& dataFim,
                                          const QString& centrosCusto)
{
    return titulo::SqlFluxoApropriacao(titulo::Receber, empresas, contas, saldoSimples, excluiCobranca, planoAlternativo,
                                       aPartirDeHoje, anteriorAHoje, porMes, dataIni, dataFim, centrosCusto);
}

TSqlComando TCRecDAO::SqlInstrucaoCobranca(int instrucao)
{
    return {QStringLiteral("SELECT DESCONTOPERCDIARIO, DESCONTODIASLIMITE, JUROSPERCCOB, JUROSTIPOCOB, JUROSDIASCOB, "
                           "MORADIARIAPERCCOB, MORADIARIADIASCOB, MULTAPERCCOB, MULTADIASCOB, "
                           "FK_CONTACORRENTECREDITO, DIASENVIOPROTESTO, FK_TIPOCOBRANCA, FK_INSTRUCAOCORRESP FROM FININSTRUCAOCOBRANCA "
                           "WHERE PK_INSTRUCAOCOBRANCA = :INSTRUCAO"),
            {{QStringLiteral("INSTRUCAO"), instrucao}}};
}

TSqlComando TCRecDAO::SqlTitulosParaBaixa(int empresa, const QString& tipoData, const QString& tipoCobranca,
                                          const QString& prefixoDocto, qint64 cliente, const TKxDecimal& valorMaior,
                                          const TKxDecimal& valorMenor, const QDate& dataIni, const QDate& dataFim)
{
    const QString campoData =
        tipoData == QStringLiteral("V") ? QStringLiteral("CREC.DTVENCIMENTO") : QStringLiteral("CREC.DTPREVISAOREC");
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT CREC.NUMDOCTO, CREC.VALORPARCELA, CREC.VALORBRUTORECEBIDO, "
        "(COALESCE(CREC.VALORPARCELA, 0) + COALESCE(CREC.VALORJUROS, 0) + COALESCE(CREC.VALORMULTA, 0) + "
        "COALESCE(CREC.VALOROUTROSACRES, 0) - COALESCE(CREC.VALORDESCONTO, 0) - COALESCE(CREC.VALORABATIMENTO, 0) - "
        "COALESCE(CREC.VALOROUTRASDEDUC, 0) - COALESCE(CREC.VALORBRUTORECEBIDO, 0)) AS SALDORECEBER, "
        "CREC.FK_CLIFOR, CREC.DTPREVISAOREC, CREC.DTVENCIMENTO, CLI.NOME, SIT.DESCRICAO, CREC.DTEMISSAO, "
        "CREC.PK_CREC, CREC.FK_CONTACORRENTE, VWCTA.CONTA FROM FINCREC CREC "
        "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = CREC.FK_CLIFOR "
        "INNER JOIN FINSITUACAO SIT ON SIT.PK_SITUACAO = CREC.FK_SITUACAO "
        "LEFT JOIN VIEWALLCONTACORRENTE VWCTA ON VWCTA.PK_CONTACORRENTE = CREC.FK_CONTACORRENTE "
        "WHERE CREC.FK_SITUACAO IN (1, 9) AND CREC.FK_EMPRESAS = :EMPRESA AND ") +
                  campoData + QStringLiteral(" BETWEEN :DATAINI AND :DATAFIM");
    comando.Params = {{QStringLiteral("EMPRESA"), empresa},
                      {QStringLiteral("DATAINI"), dataIni},
                      {QStringLiteral("DATAFIM"), dataFim}};
    if (!tipoCobranca.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND CREC.FK_TIPOCOBRANCA = CAST(:TIPOCOBRANCA AS VARCHAR(8191))");
        comando.Params.insert(QStringLiteral("TIPOCOBRANCA"), tipoCobranca.trimmed());
    }
    // Limits travel as exact values, never as text in the workstation's format.
    if (!valorMenor.IsZero()) {
        comando.Sql += QStringLiteral(" AND CREC.VALORPARCELA >= :VALORMENOR");
        comando.Params.insert(QStringLiteral("VALORMENOR"), QVariant::fromValue(valorMenor));
    }
    if (!valorMaior.IsZero()) {
        comando.Sql += QStringLiteral(" AND CREC.VALORPARCELA <= :VALORMAIOR");
        comando.Params.insert(QStringLiteral("VALORMAIOR"), QVariant::fromValue(valorMaior));
    }
    if (cliente != 0) {
        comando.Sql += QStringLiteral(" AND CREC.FK_CLIFOR = :CLIENTE");
        comando.Params.insert(QStringLiteral("CLIENTE"), cliente);
    }
    if (!prefixoDocto.trimmed().isEmpty()) {
        // The typed prefix is matched as text: its own "%" and "_" match themselves.
        comando.Sql += QStringLiteral(" AND CREC.NUMDOCTO STARTING WITH CAST(:PREFIXO AS VARCHAR(8191))");
        comando.Params.insert(QStringLiteral("PREFIXO"), prefixoDocto.trimmed());
    }
    comando.Sql += QStringLiteral(" ORDER BY ") + campoData + QStringLiteral(", CREC.NUMDOCTO");
    return comando;
}

TSqlComando TCRecDAO::SqlConsultaTitulos(const TSqlComando& condicao)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT CR.NUMDOCTO AS \"Documento\", CR.PK_CREC AS \"ID\", CR.DESCRICAO AS \"Descrição\", "
        "CLI.NOME AS \"Nome Cliente\", CLI.CPF AS \"CPF/CNPJ\", SIT.DESCRICAO AS \"Situação\", "
        "CR.VALORPARCELA AS \"Valor Parcela\", "
        "CR.VALORPARCELA - COALESCE(CR.VALORBRUTORECEBIDO, 0) AS \"Saldo a Receber\", "
        "CR.DTEMISSAO AS \"Data Emissão\", CR.DTVENCIMENTO AS \"Data Vencimento\", "
        "CR.DTPREVISAOREC AS \"Data Previsão\", CR.DTLIQUIDACAO AS \"Data Liquidação\", "
        "CR.FK_ORIGEMDOC AS \"Origem Doc\", CR.FK_ORIGEMDOCID AS \"Código Origem Doc\", "
        "CR.FK_CLIFOR AS \"Cliente\", CR.FK_EMPRESAS, CR.NUMBANCARIO AS \"Número Bancário\", "
        "CR.DOCTOINTERNO AS \"Referência\", CLI.REFERENCIA AS \"Referência Cliente\" "
        "FROM FINCREC CR INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = CR.FK_CLIFOR "
        "INNER JOIN FINSITUACAO SIT ON SIT.PK_SITUACAO = CR.FK_SITUACAO "
        "WHERE CR.FK_EMPRESAS = :CREC_EMPRESA");
    comando.Params.insert(QStringLiteral("CREC_EMPRESA"), crecdao::EmpresaCarregada());
    TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador();
    if (usuario && usuario->FiltraPelaCarteira()) {
        comando.Sql += QStringLiteral(" AND CR.FK_CLIFOR IN (SELECT VC.FK_CLIFOR FROM FATVENDEDORCLIENTE VC "
                                      "INNER JOIN ALLCLIFOR V ON V.PK_CLIFOR = VC.FK_VENDEDOR "
                                      "WHERE V.FK_COOPERADORVENDEDOR = :CREC_COOPERADOR)");
        comando.Params.insert(QStringLiteral("CREC_COOPERADOR"), usuario->Id());
    }
    if (!condicao.Sql.trimmed().isEmpty()) {
        for (auto it = condicao.Params.constBegin(); it != condicao.Params.constEnd(); ++it) {
            if (it.key().startsWith(QStringLiteral("CREC_"), Qt::CaseInsensitive))
                throw EKxError(QStringLiteral("Parâmetro reservado na condição da consulta de títulos: ") + it.key());
            comando.Params.insert(it.key(), it.value());
        }
        // The caller's condition is its own group, so an OR in it cannot
        // reach past the company and portfolio filters.
        comando.Sql += QStringLiteral(" AND (") + condicao.Sql + QLatin1Char(')');
    }
    return comando;
}

TSqlComando TCRecDAO::SqlSituacoes()
{
    return {QStringLiteral("SELECT PK_SITUACAO, DESCRICAO FROM FINSITUACAO WHERE TIPO <> 'P'"), {}};
}

std::unique_ptr<TKxDataSet> TCRecDAO::Situacoes()
{
    std::unique_ptr<TKxDataSet> query = SqlSituacoes().CriaQuery();
    query->Open();
    return query;
}

TSqlComando TCRecDAO::SqlCarteiraVendedor(const QString& vendedores, const QString& empresas, const QDate& dataIni,
                                          const QDate& dataFim)
{
    const QString listaVendedores = crecdao::ListaChaves(vendedores, QStringLiteral("Lista de vendedores"));
    const QString listaEmpresas = crecdao::ListaChaves(empresas, QStringLiteral("Lista de empresas"));
    // An empty list matches nobody, as an empty IN list would.
    const QString inVendedores = listaVendedores.isEmpty() ? QStringLiteral("-1") : listaVendedores;
    const QString inEmpresas = listaEmpresas.isEmpty() ? QStringLiteral("-1") : listaEmpresas;
    return {QStringLiteral(
                "SELECT DISTINCT V.PK_CLIFOR, V.NOME AS VENDEDOR, PED.NUMERO AS \"NUMERO PEDIDO\", "
                "PED.DATAGERACAO AS \"DATA PEDIDO\", CLI.NOME AS CLIENTE, CR.DTEMISSAO, CR.NUMDOCTO, "
                "CR.DTVENCIMENTO, CR.DTLIQUIDACAO, "
                "CASE WHEN CR.VALORPARCELA - COALESCE(CR.VALORRECEBIDO, 0) < 0 THEN 0 "
                "ELSE CR.VALORPARCELA - COALESCE(CR.VALORRECEBIDO, 0) END AS VLRRECEBER, "
                "CR.VALORRECEBIDO AS VLRRECEBIDO "
                "FROM ITEMPEDIDONOTAVENDEDOR IV "
                "INNER JOIN ALLCLIFOR V ON V.PK_CLIFOR = IV.FK_VENDEDOR "
                "INNER JOIN ITEMPEDIDONOTA INF ON INF.PK_ITEMPEDIDONOTA = IV.FK_ITEMPEDIDONOTA "
                "INNER JOIN PEDIDONOTA NF ON NF.PK_PEDIDONOTA = INF.FK_PEDIDONOTA "
                "INNER JOIN FINCREC CR ON CR.FK_ORIGEMDOCID = NF.PK_PEDIDONOTA AND CR.FK_ORIGEMDOC = 215 "
                "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = CR.FK_CLIFOR "
                "INNER JOIN ITEMPEDIDONOTALINK LK ON LK.FK_ITEMNOTA = INF.PK_ITEMPEDIDONOTA "
                "INNER JOIN ITEMPEDIDONOTA IPED ON IPED.PK_ITEMPEDIDONOTA = LK.FK_ITEMPEDIDO "
                "INNER JOIN PEDIDONOTA PED ON PED.PK_PEDIDONOTA = IPED.FK_PEDIDONOTA "
                "WHERE CR.FK_SITUACAO NOT IN (3, 8) AND V.PK_CLIFOR IN (%1) AND CR.FK_EMPRESAS IN (%2) "
                "AND PED.DATAGERACAO BETWEEN :DATAINI AND :DATAFIM "
                "AND CR.DTVENCIMENTO BETWEEN :DATAINI AND :DATAFIM ORDER BY 1, 2")
                .arg(inVendedores, inEmpresas),
            {{QStringLiteral("DATAINI"), dataIni}, {QStringLiteral("DATAFIM"), dataFim}}};
}

TSqlComando TCRecDAO::SqlMovimentosTitulo(qint64 titulo)
{
    return {QStringLiteral("SELECT CTA.NUMDOCTO AS \"Nro Docto\", CTA.DTMOVTO AS \"Data Movto\", "
                           "CTA.VALORMOVTO AS \"Valor Movto\", CTA.DESCRICAO AS \"Descrição\", "
                           "CTA.DTOCORRENCIA AS \"Data Ocorrência\", CTA.DTCONCILIACAO AS \"Data Conciliação\", "
                           "CTA.FK_SITUACAO AS \"Situação\", CTA.PK_MOVCTACORR FROM FINMOVCTACORR CTA "
                           "WHERE CTA.FK_ORIGEMDOC = 50 AND CTA.FK_ORIGEMDOCID IN "
                           "(SELECT LK.FK_CRECDOCBAIXA FROM FINCRECDOCBAIXALINK LK WHERE LK.FK_CREC = :TITULO)"),
            {{QStringLiteral("TITULO"), titulo}}};
}

std::unique_ptr<TKxDataSet> TCRecDAO::TitulosPorChaves(const QString& chaves)
{
    const QString lista = crecdao::ListaChaves(chaves, QStringLiteral("Lista de títulos"));
    std::unique_ptr<TKxDataSet> query =
        TSqlComando{QStringLiteral("SELECT * FROM FINCREC WHERE PK_CREC IN (%1)")
                        .arg(lista.isEmpty() ? QStringLiteral("-1") : lista),
                    {}}
            .CriaQuery();
    query->Open();
    return query;
}

std::unique_ptr<TKxDataSet> TCRecDAO::NotaDoTitulo(qint64 titulo)
{
    std::unique_ptr<TKxDataSet> query =
        TSqlComando{QStringLiteral("SELECT PN.PK_PEDIDONOTA, PN.NUMERO, NE.CODVERIFICACAO, NE.NUMERONFE "
                                   "FROM PEDIDONOTA PN INNER JOIN FINCREC CR ON CR.FK_ORIGEMDOCID = PN.PK_PEDIDONOTA "
                                   "AND CR.FK_ORIGEMDOC = 215 "
                                   "LEFT JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                   "WHERE CR.PK_CREC = :TITULO"),
                    {{QStringLiteral("TITULO"), titulo}}}
            .CriaQuery();
    query->Open();
    return query;
}

int TCRecDAO::DadosCartaoInstrucao(int instrucao, TKxDecimal* taxaOperadora, int* diasCredito)
{
    std::unique_ptr<TKxDataSet> query =
        TSqlComando{QStringLiteral("SELECT I.FK_TIPODOC, D.TAXAOPERADORA, D.QTDDIASPARACRED "
                                   "FROM FININSTRUCAOCOBRANCA I INNER JOIN FINTIPODOC D ON D.PK_TIPODOC = I.FK_TIPODOC "
                                   "WHERE I.PK_INSTRUCAOCOBRANCA = :INSTRUCAO"),
                    {{QStringLiteral("INSTRUCAO"), instrucao}}}
            .CriaQuery();
    query->Open();
    if (taxaOperadora)
        *taxaOperadora = TKxDecimal();
    if (diasCredito)
        *diasCredito = 0;
    if (query->IsEmpty())
        return 0;
    if (taxaOperadora)
        *taxaOperadora = query->FieldByName(QStringLiteral("TAXAOPERADORA"))->AsBCD();
    if (diasCredito)
        *diasCredito = query->FieldByName(QStringLiteral("QTDDIASPARACRED"))->AsInteger();
    return query->FieldByName(QStringLiteral("FK_TIPODOC"))->AsInteger();
}
