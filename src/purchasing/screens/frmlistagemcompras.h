#pragma once

#include "grfrmpadraowizard.h"
#include "listagemcomprashandle.h"
#include "relatoriodocumento.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TListagemComprasImpressao;
class TLookUpForm;

// "Listagem de Compras": the delivery lines of the company's purchase orders
// by state, filtered and grouped five ways, shown and printed.
class TFrmListagemCompras final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmListagemCompras(QWidget* parent = nullptr);
    ~TFrmListagemCompras() override;

    // "todos", "pendentes", "finalizados"; empty when no box is ticked.
    QString Estado() const;
    // "data", "pedido", "produto", "fornecedor" or "grupo".
    QString Agrupamento() const;
    // The filters as typed; a date that cannot be read is refused before.
    TFiltrosListagemDigitados Filtros() const;
    TKxDataSet* Dados() const { return m_dados.get(); }
    void SetProdutos(const QString& inicial, const QString& final_);
    void SetFornecedores(int inicial, int final_);
    void SetGrupos(int inicial, int final_);

    // Enters the result page: the columns of the grouping, the query opened and ordered.
    void tsDadosShow();
    // Builds and shows the printout; false when there is nothing to print.
    bool ImprimirClick();

    // Where the preview goes; tests put their own.
    static std::function<void(const TRelatorioDocumento& documento, const QString& titulo)> Visualiza;

    QWidget* tsOpcoes;
    QWidget* tsAgrupamento;
    QWidget* tsFiltros;
    QWidget* tsDados;
    QCheckBox* chkTodos;
    QCheckBox* chkPendentes;
    QCheckBox* chkFinalizados;
    QRadioButton* rbData;
    QRadioButton* rbPedido;
    QRadioButton* rbProduto;
    QRadioButton* rbFornecedor;
    QRadioButton* rbGrupo;
    TKxLocateCode* PK_ProdutoInicial;
    TKxLocateCode* PK_ProdutoFinal;
    TKxLocateCode* pk_cliforinicial;
    TKxLocateCode* pk_cliforfinal;
    TKxLocateCode* pk_gpini;
    TKxLocateCode* pk_gpfim;
    QLineEdit* edtPedidoInicial;
    QLineEdit* edtPedidoFinal;
    TLookUpForm* lkPedidoInicial;
    TLookUpForm* lkPedidoFinal;
    QLineEdit* edtDataInicial;
    QLineEdit* edtDataFinal;
    QLineEdit* edtEntregaInicial;
    QLineEdit* edtEntregaFinal;
    QWidget* pnlEntrega;
    TKxDbGrid* dbgDados;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MontaOpcoes();
    void MontaAgrupamento();
    void MontaFiltros();
    TLookUpForm* BuscaPedido(QLineEdit* edit);
    void Aviso(const QString& texto, QWidget* foco);
    QWidget* CampoDoFiltro(const QString& nome) const;
    void LimpaFiltros();

    std::unique_ptr<TKxClientDataSet> m_filtros;
    std::unique_ptr<TKxDataSet> m_dados;
    std::unique_ptr<TListagemComprasImpressao> m_impressao;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_dsDados;
    bool m_ajustandoEstado = false;
};
