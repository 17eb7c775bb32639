#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QDateEdit;
class QGroupBox;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Gerar financeiro comissões": the commissions due of the sellers paid on the
// note's issue and of those paid on the title's receipt, listed on the second
// page and turned into one payable title per seller on "Finalizar", the whole
// run in one transaction.
class TfrmGerarFinanceiroComissoes final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmGerarFinanceiroComissoes(QWidget* parent = nullptr);
    ~TfrmGerarFinanceiroComissoes() override;

    // The second page's work: both lists of the filter.
    void CarregaComissoes();
    // Pays the listed commissions in one transaction; any failure undoes it
    // all and is raised again.
    void GeraFinanceiro();
    // The exit check of "Vendedor final".
    bool ValidaVendedorFinal();

    TKxDataSet* ListaEmissao() const { return m_emissao.get(); }
    TKxDataSet* ListaBaixa() const { return m_baixa.get(); }

    QDateEdit* dtEmissaoInicial;
    QDateEdit* dtEmissaoFinal;
    QDateEdit* dtBaixaInicial;
    QDateEdit* dtBaixaFinal;
    TKxLocateCode* lcVendedorInicial;
    TKxLocateCode* lcVendedorFinal;
    QWidget* tsComissoes;
    TKxDbGrid* grdEmissao;
    TKxDbGrid* grdBaixa;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    qint64 Chave(const char* campo) const;
    void PreparaGrade(TKxDataSet* lista, bool mostraProduto);

    std::unique_ptr<TKxClientDataSet> m_filtros;
    std::unique_ptr<TKxDataSet> m_emissao;
    std::unique_ptr<TKxDataSet> m_baixa;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_dsEmissao;
    TKxDataSource* m_dsBaixa;
    bool m_ativado = false;
};
