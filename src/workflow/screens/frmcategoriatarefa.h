#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TCategoriaTarefa;
class TKxDBEdit;

// "Categoria Tarefa": the categories of workflow tasks. Fixed categories are
// shown but cannot be changed, and no category is deleted here.
class TFrmCategoriaTarefa : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCategoriaTarefa(QWidget* parent = nullptr);
    ~TFrmCategoriaTarefa() override;

    TCategoriaTarefa* CategoriaTarefa() const { return m_categoriaTarefa; }

    QWidget* pnlDados;
    TKxDBEdit* edtCodigo;
    TKxDBEdit* edtDescricao;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TCategoriaTarefa* m_categoriaTarefa = nullptr;
};
