#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The data sets of the fiscal registers (tax situations, standard messages,
// CFOP and their messages, fiscal formulas and their automation, ICMS classes,
// note operations, note series, service codes), each with its data source, on
// the default connection. The register screens bind to these instead of owning
// their own, so one register screen at a time uses each set.
//
// A set whose key the table's generator gives takes it on insert; the others
// keep the code the user types. A detail follows its master: its rows take the
// master's key and are saved with it. No set is open at start; each screen
// opens what it needs with its key and closes it on leaving. Controls never
// start an edit by themselves: the record navigator does.
class TDmFatFis final : public QObject {
    Q_OBJECT
public:
    explicit TDmFatFis(QObject* owner = nullptr);
    ~TDmFatFis() override;

    TKxDataSet* qFatSitTributaria;
    TKxDataSet* qFatMensPadrao;
    TKxDataSet* qFatCFOP;
    TKxDataSet* qFatMensCFOP;
    TKxDataSet* qSelFatMacro;
    TKxDataSet* qMacro;
    TKxDataSet* qSelFatClasFiscal;
    TKxDataSet* qClasseIcms;
    TKxDataSet* qClasseIcmsAliq;
    TKxDataSet* qClasseIcmsOrigDest;
    TKxDataSet* qFatOperNota;
    TKxDataSet* qFatSerieNota;
    // Every note operation, for the choice of conjugated operations; the
    // operation screen narrows it to one direction.
    TKxDataSet* qSelFatOperNota;
    TKxDataSet* qAutomacaoMacro;
    TKxDataSet* qAutomacaoMacroAdj;
    TKxDataSet* qFatOperNotaAdj;
    TKxDataSet* qFatSerieNotaEmpresa;
    // The return formulas of one direction (parameters SAIDA and ENTRADA).
    TKxDataSet* qSelFatMacroDev;
    TKxDataSet* qCodigoServico;
    TKxDataSet* qAutoFiscalPadrao;

    TKxDataSource* dsFatSitTributaria;
    TKxDataSource* dsFatMensPadrao;
    TKxDataSource* dsFatCFOP;
    TKxDataSource* dsFatMensCFOP;
    TKxDataSource* dsSelFatMacro;
    TKxDataSource* dsMacro;
    TKxDataSource* dsSelFatClasFiscal;
    TKxDataSource* dsClasseIcms;
    TKxDataSource* dsClasseIcmsAliq;
    TKxDataSource* dsClasseIcmsOrigDest;
    TKxDataSource* dsOperNota;
    TKxDataSource* dsFatSerieNota;
    TKxDataSource* dsSelFatOperNota;
    TKxDataSource* dsAutomacaoMacro;
    TKxDataSource* dsAutomacaoMacroAdj;
    TKxDataSource* dsFatOperNotaAdj;
    TKxDataSource* dsFatSerieNotaEmpresa;
    TKxDataSource* dsSelFatMacroDev;
    TKxDataSource* dsCodigoServico;
    TKxDataSource* dsAutoFiscalPadrao;

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, bool chaveGerada, TKxDataSet* master = nullptr);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet);
};

// The program-wide instance, made on first use.
TDmFatFis* DmFatFis();
