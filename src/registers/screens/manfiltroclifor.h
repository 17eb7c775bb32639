#pragma once

#include "formpadraosql.h"

class QCloseEvent;
class TDmCli;
class TLabelDBEdit;
class TLookUpForm;

// "Filtros de Clientes e Fornecedores": the codes of up to five characters
// that a party carries as its single classification (FK_FILTRO), rows of
// FATFILTROCLIFOR edited through the client data module's qFiltroCliFor.
class TManFiltroCliFor final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManFiltroCliFor(QWidget* parent = nullptr);
    ~TManFiltroCliFor() override;

    TLookUpForm* LookUpForm1;
    QWidget* pnlDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TDmCli* Dm() const { return m_dm; }

    // Runs the check of one field (or both, in screen order, for nullptr):
    // a refusal is told, focuses the field and raises a silent abort.
    void ValidaDados(QWidget* campo);

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    TDmCli* m_dm;
    bool m_pesquisaFeita = false;
};
