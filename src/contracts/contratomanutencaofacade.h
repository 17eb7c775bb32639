#pragma once

#include "contratomanutencaohandle.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

#include <functional>

class TContrato;

// The door the contract screens go through. Each change runs one transaction
// around one engine operation and the save of the contract whole; any failure
// rolls it all back. Another workstation's change met while saving is retried
// from the contract as the database holds it when no question was asked
// inside; otherwise the user is told plainly and nothing is saved.
class TContratoManutencaoFacade final {
public:
    TContratoManutencaoFacade() = delete;

    // Limit type and document type of the release's approval limit.
    static constexpr int TipoAlcadaContrato = 6;
    static constexpr int TipoDocContrato = 38;

    struct THooks {
        // "Definição do motivo": mode "0" asks an observation (required) and
        // a reason, mode "1" the reason only; false when not confirmed.
        std::function<bool(QString& observacao, int& motivo, const QString& modo)> ObterMotivo;
    };
    static THooks Hooks;

    static const QString MsgAlteradoOutraEstacao;

    // --- the contract screen's search
    // The contract search (see TContratoManutencaoDAO::GetSQLConsulta).
    static TSqlComando GetSQLPesquisa(qint64 cliente, const QString& registro, const QVector<int>& status);
    // The status codes and descriptions, "1,2,...;Aberto,...".
    static QString GetColunasStatus();

    // --- contract
    static void DesativaReajuste(TContrato* contrato);
    static void LiberaContrato(TContrato* contrato);
    static void EfetivaLiberacao(TContrato* contrato);
    static void AguardaLiberacao(TContrato* contrato);
    static void FinalizaContrato(TContrato* contrato);
    static void CancelaContrato(TContrato* contrato);
    static void BloqueiaContrato(TContrato* contrato);
    static void DesbloqueiaContrato(TContrato* contrato);
    static void AprovaCobranca(TContrato* contrato);
    // Without a transaction of its own: the adjustment process owns it.
    static void AplicaReajuste(TContrato* contrato, const TParametrosReajuste& parametros,
                               TResultadoReajuste& resultado, const QDate& data);

    // --- the current item
    static void FinalizaItem(TContrato* contrato);
    static void BloqueiaItem(TContrato* contrato);
    static void DesbloqueiaItem(TContrato* contrato);
    static void AlteraUltimaCobranca(TContrato* contrato, const QDate& data);
    static void GravaReajusteItem(TContrato* contrato, bool novo, const QDate& data, const TKxDecimal& preco);
    static void DesativaUltimaCobranca(TContrato* contrato);
    static void EliminaReajuste(TContrato* contrato);
};
