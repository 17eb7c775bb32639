#pragma once

#include "grfrmpadraowizard.h"
#include "relatoriodocumento.h"
#include "relatoriorecebimentofiscalhandle.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TRelatorioRecebimentoFiscalImpressao;

// "Relatório de Notas de Entrada": the company's incoming notes by receipt
// state, analytic (one line per item) or synthetic (one line per note),
// grouped by entry date, supplier, note or product, shown and printed.
class TFrmRelatorioRecebimentoFiscal final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRelatorioRecebimentoFiscal(QWidget* parent = nullptr);
    ~TFrmRelatorioRecebimentoFiscal() override;

    bool Analitico() const;
    // "data", "fornecedor", "nota" or "produto".
    QString Ordem() const;
    TSelecaoStatusNotas Selecao() const;
    // The filters as typed; a date that cannot be read is refused before.
    TFiltrosDigitados Filtros() const;
    TKxDataSet* Dados() const { return m_dados.get(); }
    void SetProdutos(const QString& inicial, const QString& final_);
    void SetFornecedores(int inicial, int final_);

    // Enters the result page: the query of the choices, opened and ordered.
    void tsDadosShow();
    // Builds and shows the printed report; false when there is nothing open.
    bool ImprimirClick();

    // Where the preview goes; tests put their own.
    static std::function<void(const TRelatorioDocumento& documento, const QString& titulo)> Visualiza;

    QWidget* tsOpcoes;
    QWidget* tsAgrupamento;
    QWidget* tsFiltros;
    QWidget* tsDados;
    QCheckBox* chkTodas;
    QCheckBox* chkRecebidas;
    QCheckBox* chkAberto;
    QCheckBox* chkFisico;
    QRadioButton* rbAnalitico;
    QRadioButton* rbSintetico;
    QRadioButton* rbData;
    QRadioButton* rbFornecedor;
    QRadioButton* rbNota;
    QRadioButton* rbProduto;
    QComboBox* edtNotaInicial;
    QComboBox* edtNotaFinal;
    TKxLocateCode* fk_produtoInicial;
    TKxLocateCode* fk_produtoFinal;
    TKxLocateCode* fk_fornecedorInicial;
    TKxLocateCode* fk_fornecedorFinal;
    QLineEdit* edtDataInicial;
    QLineEdit* edtDataFinal;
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
    void Aviso(const QString& texto, QWidget* foco);
    QWidget* CampoDoFiltro(const QString& nome) const;

    std::unique_ptr<TKxClientDataSet> m_filtros;
    std::unique_ptr<TKxDataSet> m_dados;
    std::unique_ptr<TRelatorioRecebimentoFiscalImpressao> m_impressao;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_dsDados;
};
