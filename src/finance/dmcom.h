#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The commercial data module: the company record and the list of companies,
// the company's holders and IE of substitution, cost centres and their
// budgets, economic indices and their values, import layouts and the small
// register look-ups, on the default connection, each with its data source.
// None is open at start; each screen opens what it needs and closes it on
// leaving. The program makes one after the login and keeps it to the end.
class TDmCom final : public QObject {
    Q_OBJECT
public:
    explicit TDmCom(QObject* owner = nullptr);
    ~TDmCom() override;

    TKxDataSet* qEmpresa;
    TKxDataSet* qSelEmpresa;
    TKxDataSet* qTitular;
    TKxDataSet* qNatJur;
    TKxDataSet* qCnae;
    TKxDataSet* qAtividade;
    TKxDataSet* qAllSistemas;
    // New rows belong to the session company.
    TKxDataSet* qConCentroCusto;
    TKxDataSet* qSelCentroCusto;
    // A new index whose code exists already is refused with "Indice já cadastrado!".
    TKxDataSet* qAllIndice;
    TKxDataSet* qAllVlrIndice;
    TKxDataSet* qAllIndiceMeses;
    TKxDataSet* qSelIndice;
    TKxDataSet* qSimplesME;
    TKxDataSet* qSimplesPP;
    TKxDataSet* qSelEstadoCivil;
    TKxDataSet* qSelInstrucao;
    TKxDataSet* qSelNacionalidade;
    TKxDataSet* qSelProfissao;
    TKxDataSet* qSelTipoRaca;
    TKxDataSet* qConfigImportacao;
    // Detail of qConfigImportacao.
    TKxDataSet* qConfigImportacaoAdj;
    TKxDataSet* qCamposImportacao;
    TKxDataSet* qSelCamposImportacao;
    TKxDataSet* qSelTipoCobranca;
    TKxDataSet* qEmpIESubst;
    // The budget of a cost centre per year.
    TKxDataSet* QryOrcCentroCusto;

    TKxDataSource* DsEmpresa;
    TKxDataSource* DsSelEmpresa;
    TKxDataSource* DsTitular;
    TKxDataSource* DsNatJur;
    TKxDataSource* DsCnae;
    TKxDataSource* DsAtividade;
    TKxDataSource* DsAllSistemas;
    TKxDataSource* DsConCentroCusto;
    TKxDataSource* DsSelCentroCusto;
    TKxDataSource* DsAllIndice;
    TKxDataSource* DsAllVlrIndice;
    TKxDataSource* DsAllIndiceMeses;
    TKxDataSource* DsSelIndice;
    TKxDataSource* DsSimplesME;
    TKxDataSource* DsSimplesPP;
    TKxDataSource* DsSelEstadoCivil;
    TKxDataSource* DsSelInstrucao;
    TKxDataSource* DsSelNacionalidade;
    TKxDataSource* DsSelProfissao;
    TKxDataSource* DsSelTipoRaca;
    TKxDataSource* DsConfigImportacao;
    TKxDataSource* DsConfigImportacaoAdj;
    TKxDataSource* DsCamposImportacao;
    TKxDataSource* DsSelCamposImportacao;
    TKxDataSource* DsSelTipoCobranca;
    TKxDataSource* DsEmpIESubst;
    TKxDataSource* DsOrcCentroCusto;

    // The cost centre being inserted or edited gets the session company;
    // run after an insert into qConCentroCusto or QryOrcCentroCusto.
    void qConCentroCustoAfterInsert();
    // Refuses a new index code (or a changed one) that another index has.
    void ChecaIndiceRepetido();
};

// The program-wide instance, made on first use.
TDmCom* DmCom();
