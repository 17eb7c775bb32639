#pragma once

#include "formpadraosql.h"

#include <QString>

class QWidget;
class TKxDataSet;
class TKxDataSource;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLookUpForm;

// The approval levels ("@Alçada de Valores"): a code, a description, the range
// of values a holder of the level may pass alone, and the kind of limit it
// belongs to. Which users hold each level is kept in the user wizard.
//
//   TmanAlcada::Executa(direitos, parent);   // modal, from the cell manager
class TmanAlcada : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanAlcada(QWidget* parent = nullptr);
    ~TmanAlcada() override;

    // Opens the screen modally with the given rights.
    static void Executa(const QString& direitos, QWidget* parent = nullptr);

    // The level's checks, in order; with a control only that control's check.
    // The first failure is shown, its control focused, and false answered.
    bool Valida(QWidget* control = nullptr);
    // The key the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;

    TKxDataSet* qAlcada;
    TKxDataSet* qAlcadaTipo;
    TLookUpForm* LookUpForm1;
    QWidget* pnlEdit;
    TLabelDBEdit* Apelido;
    TLabelDBEdit* Descricao;
    TLabelDBEdit* Inicio;
    TLabelDBEdit* Final;
    TLabelDBLookupCmb* FK_ALCADATIPO;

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
    void AbreAlcada(const QString& key);

    TKxDataSource* m_dsAlcada;
    TKxDataSource* m_dsAlcadaTipo;
    bool m_pesquisaFeita = false;
};
