#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;

// The receivable queries other areas and the receivable screens share. Every
// statement comes back with its values bound; conditions a caller adds come
// as statements of their own, with their own parameters. Lists of keys are
// checked to be keys before they reach the text.
class TCRecDAO final {
public:
    TCRecDAO() = delete;

    // Clients by issued value (kind "Previsão": by expected receipt date,
    // otherwise by issue date), the largest first, at most `quantos` rows.
    static TSqlComando SqlRankingEmitidos(int empresa, int quantos, const QString& tipoData, const QDate& dataIni,
                                          const QDate& dataFim);
    // Clients by received value; a settlement of any time on the last day counts.
    static TSqlComando SqlRankingRecebidos(int empresa, int quantos, const QDate& dataIni, const QDate& dataFim);
    static TSqlComando SqlTitulosOrigem(qint64 origemId, int origem);
    static std::unique_ptr<TKxDataSet> TitulosOrigem(qint64 origemId, int origem);

    static TSqlComando SqlDuplicataAVencer(int empresa, qint64 cliente);
    static TSqlComando SqlDuplicataEmAberto(int empresa, qint64 cliente);
    static TSqlComando SqlMediaAtraso(int empresa, qint64 cliente);
    // CREDITODISPONIVEL and CREDITOUTILIZADO of the client in the company; with
    // the session company's limits per company, a client without a limit row
    // there has no available credit (null).
    static TSqlComando SqlCreditoCliente(int empresa, qint64 cliente);
    static TSqlComando SqlTitulosDaBaixa(qint64 baixa);

    // Titles of the company still to be received (situations 1, 2, 4, 5, 9,
    // 99 and 15) whose due (tipoData 0), expected (1) or issue (2) date lies
    // in the period, collection type "DA" left out: the titles the collection
    // notices go to.
    static TSqlComando SqlTitulosNotificacao(int empresa, int tipoData, const QDate& dataIni, const QDate& dataFim);
    // The company's titles still to be received whose expected date has
    // passed by the server's clock (none before 01/06/2006), with the days
    // late in ATRASO.
    static TSqlComando SqlTitulosAtraso(int empresa);
    // The contacts' departments (PK_DEPARTAMENTO, DESCRICAO) by description.
    static TSqlComando SqlDepartamentosContato();

    // Open receivables per appropriation and date (or month, with porMes) for
    // the cash flow, by the apportionment of each title. Companies, accounts
    // and cost centres are lists of keys (blank: all); a plan above 0 groups
    // by that alternative plan's groups.
    static TSqlComando SqlFluxoApropriacao(const QString& empresas, const QString& contas, bool saldoSimples,
                                           bool excluiCobranca, int planoAlternativo, bool aPartirDeHoje,
                                           bool anteriorAHoje, bool porMes, const QDate& dataIni,
                                           const QDate& dataFim, const QString& centrosCusto);

    static TSqlComando SqlTitulosInstrucao(bool aviso, int situacao, int conta, int empresa, const QDate& dataIni,
                                           const QDate& dataFim);
    static TSqlComando SqlTitulosInstrucaoCobranca(int situacao, int empresa, int instrucao, const QDate& dataIni,
                                                   const QDate& dataFim);
    // The terms of an instruction, by position: DESCONTOPERCDIARIO,
    // DESCONTODIASLIMITE, JUROSPERCCOB, JUROSTIPOCOB, JUROSDIASCOB,
    // MORADIARIAPERCCOB, MORADIARIADIASCOB, MULTAPERCCOB, MULTADIASCOB,
    // FK_CONTACORRENTECREDITO, DIASENVIOPROTESTO, FK_TIPOCOBRANCA,
    // FK_INSTRUCAOCORRESP.
    static TSqlComando SqlInstrucaoCobranca(int instrucao);

    // Titles open for settlement (situations 1 and 9). Kind "V" works on the
    // due date, any other on the expected receipt date. Value limits of 0
    // and a blank prefix, collection type or client (0) leave that out.
    static TSqlComando SqlTitulosParaBaixa(int empresa, const QString& tipoData, const QString& tipoCobranca,
                                           const QString& prefixoDocto, qint64 cliente, const TKxDecimal& valorMaior,
                                           const TKxDecimal& valorMenor, const QDate& dataIni, const QDate& dataFim);
    // The title search of the session company, with the caller's condition
    // (its parameters must not start with "CREC_"). A user who sees only his
    // portfolio sees only the clients of his sellers.
    static TSqlComando SqlConsultaTitulos(const TSqlComando& condicao = {});

    static TSqlComando SqlSituacoes();
    static std::unique_ptr<TKxDataSet> Situacoes();

    // Sellers and companies are lists of keys separated by commas.
    static TSqlComando SqlCarteiraVendedor(const QString& vendedores, const QString& empresas, const QDate& dataIni,
                                           const QDate& dataFim);
    static TSqlComando SqlMovimentosTitulo(qint64 titulo);
    static std::unique_ptr<TKxDataSet> TitulosPorChaves(const QString& chaves);
    static std::unique_ptr<TKxDataSet> NotaDoTitulo(qint64 titulo);

    // The instruction's document type (0 when none), with its operator fee
    // and days to credit.
    static int DadosCartaoInstrucao(int instrucao, TKxDecimal* taxaOperadora, int* diasCredito);
};
