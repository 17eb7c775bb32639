#pragma once

#include "formpadraosql.h"

class QGroupBox;
class QTabWidget;
class TAbaPrefComercial;
class TAbaPrefComissoes;
class TAbaPrefImpressao;
class TKxDataSet;
class TLabelDBEdit;
class TLookUpForm;

// The commercial preference sets ("Preferências Comerciais") that companies
// point to, and each set's commission priority order. What is saved here is
// read by billing, the tax engine and the commission calculation, so closing
// the screen reloads the session company's preferences at once.
//
// Preference changes make no data-log entry and pass no closing-date check.
class TManPrefCom : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManPrefCom(QWidget* parent = nullptr);
    ~TManPrefCom() override;

    // The set the search page has chosen, -1 when none.
    int ChaveEscolhida() const;
    // The control of a column on whichever page holds it.
    QWidget* Controle(const QString& coluna) const;

    TKxDataSet* qFatPreferencia;
    TLookUpForm* LookUpForm1;
    QGroupBox* grpCabecalho;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    QTabWidget* pgcPreferencias;
    QList<TAbaPrefComercial*> Abas;
    TAbaPrefComissoes* tsComissoes;
    TAbaPrefImpressao* tsImpressao;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AbrePreferencia(int chave);
    void Fecha();
    void HabilitaPaineis(bool habilita);
    bool ValidaPreferencia();
    int ChaveAtual() const;

    // The set's priority rows as a detail, so that deleting a set takes them along.
    TKxDataSet* m_qPrioridades;
    bool m_pesquisaFeita = false;
};
