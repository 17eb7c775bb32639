#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QTabWidget;
class QWidget;
class TComissoesTabPreco;
class TFraComissoesTabPreco;
class TKxDBEdit;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDbCheckBox;

// "Comissões por Tabela de preço": the commission tables of the price
// tables, each with its percentages per product group and company activity.
class TfrmComissoesTabPreco : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmComissoesTabPreco(QWidget* parent = nullptr);
    ~TfrmComissoesTabPreco() override;

    TComissoesTabPreco* Comissoes() const { return m_comissoes; }

    QWidget* pnlDados;
    TKxDBEdit* edtId;
    TKxLocateCode* edtTabPreco;
    TLabelDBEdit* edtDescricao;
    TLabelDbCheckBox* chkAtivo;
    QTabWidget* pcGrupos;
    QWidget* tsGrupos;
    TFraComissoesTabPreco* FraComissoesTabPreco;

    void KxPagDadosShow() override;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void AtualizaPainel();

    TComissoesTabPreco* m_comissoes;
};
