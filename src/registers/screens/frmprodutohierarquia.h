#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QWidget;
class TKxDBEdit;
class TLabelDBEdit;
class TProdutoHierarquia;

// "Hierarquia de Produtos": the hierarchy levels products point to.
class TFrmProdutoHierarquia : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmProdutoHierarquia(QWidget* parent = nullptr);
    ~TFrmProdutoHierarquia() override;

    TProdutoHierarquia* Hierarquia() const { return m_hierarquia; }

    QGroupBox* grbDados;
    TKxDBEdit* edtCodigo;
    TLabelDBEdit* edtHierarquia;
    TLabelDBEdit* edtDescricao;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TProdutoHierarquia* m_hierarquia;
};

// "Grupo de Produtos - Herdado de TBusiness": the product groups; they are
// never deleted here.
class TFrmGrProdutos : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmGrProdutos(QWidget* parent = nullptr);
    ~TFrmGrProdutos() override;

    QWidget* pnlDados;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TBusiness* m_grupo;
};
