#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QRadioButton;
class TComissoesHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Gerar comissões": the commissions (or the bonuses of a rule) of a period
// and a seller range, shown on the second page and saved on "Finalizar". Each
// showing of the result page generates anew with a new handle; only the last
// one is saved.
class TFrmComissoesGerar final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmComissoesGerar(QWidget* parent = nullptr);
    ~TFrmComissoesGerar() override;

    TComissoesHandle* Handle() const { return m_handle.get(); }

    // The result page's work: generates with a new handle and binds its rows.
    void GeraComissoes();
    // Saves the last handle's rows in one transaction; false when there is none.
    bool Grava();
    // The exit check of "Vendedor final": false (focus back on the first
    // seller) when both are given and the final one is lower.
    bool ValidaVendedorFinal();
    void TipoGeracaoClick();

    QGroupBox* grpFiltros;
    TKxLocateCode* lcEmpresa;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    TKxLocateCode* lcVendedorInicial;
    TKxLocateCode* lcVendedorFinal;
    QRadioButton* rbComissao;
    QRadioButton* rbBonificacao;
    TKxLocateCode* lcRegraBonus;
    QWidget* tsComissoes;
    TKxDbGrid* grdComissoes;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    qint64 Chave(TKxLocateCode* campo) const;
    void Finaliza();
    void CancelaAssistente();

    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_dsComissoes;
    QButtonGroup* m_tipo;
    std::unique_ptr<TComissoesHandle> m_handle;
    bool m_ativado = false;
};
