#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The finance data module: look-ups and records that the finance screens bind
// to (histories, appropriations, document kinds, collection instructions, the
// finance preference and its tax rules, the tax due-date tables, follow-up
// histories, receivable occurrences, layouts), on the default connection, each
// with its data source. Nothing is open at start; each screen opens, filters
// and posts what it needs. The program makes one after the login.
class TDmFin final : public QObject {
    Q_OBJECT
public:
    explicit TDmFin(QObject* owner = nullptr);
    ~TDmFin() override;

    TKxDataSet* qSelFinHistoricoTipo;
    TKxDataSet* qSelFinApropFinanTipo;
    TKxDataSet* qSelFinApropFinan;
    TKxDataSet* qSelFinHistorico;
    TKxDataSet* qSelFinTipoDoc;
    TKxDataSet* qFinInstrucaoCobranca;
    TKxDataSet* qSelFinInstrucaoCobranca;
    // New rows belong to the session company.
    TKxDataSet* qFinPreferencia;
    TKxDataSet* qFollowUpHist;
    TKxDataSet* qAplic;
    TKxDataSet* qRastreabilidade;
    // Detail of qFinPreferencia.
    TKxDataSet* qPreferenciaImposto;
    TKxDataSet* qImpostoConfig;
    // Detail of qImpostoConfig.
    TKxDataSet* qImpostoConfigItem;
    TKxDataSet* qSelFinApropFinanGrupo;
    TKxDataSet* qLayouts;
    TKxDataSet* qInstrucaoCobertura;

    TKxDataSource* dsSelFinHistoricoTipo;
    TKxDataSource* dsSelFinApropFinanTipo;
    // Controls never start an edit of the appropriation by themselves.
    TKxDataSource* dsSelFinApropFinan;
    TKxDataSource* dsSelFinHistorico;
    TKxDataSource* dsSelFinTipoDoc;
    TKxDataSource* dsFinInstrucaoCobranca;
    TKxDataSource* dsSelFinInstrucaoCobranca;
    TKxDataSource* dsFinPreferencia;
    TKxDataSource* dsFollowUpHist;
    TKxDataSource* dsAplic;
    TKxDataSource* dsRastreabilidade;
    TKxDataSource* dsPreferenciaImposto;
    TKxDataSource* dsImpostoConfig;
    TKxDataSource* dsImpostoConfigItem;
    TKxDataSource* dsSelFinApropFinanGrupo;
    TKxDataSource* dsLayouts;
    TKxDataSource* dsInstrucaoCobertura;

    void qFinPreferenciaAfterInsert();
};

// The program-wide instance, made on first use.
TDmFin* DmFin();
