#pragma once

#include "grfrmpadraowizard.h"

#include <QList>

class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TContagemEstoque;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Processos Invetário Simples": releases, reverses the release of, or
// processes the simple inventories of the session company ticked in a list,
// writing what happened to each into the last page.
class TFrmProcessosInventarioSimplesNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    enum TProcesso { pLiberar = 0, pEstornar = 1, pProcessar = 2 };

    Q_INVOKABLE explicit TFrmProcessosInventarioSimplesNNF(QWidget* parent = nullptr);
    ~TFrmProcessosInventarioSimplesNNF() override;

    TContagemEstoque* Inventario() const { return m_inventario; }
    TKxDataSet* Inventarios() const { return m_inventarios; }
    TKxDataSet* Itens() const { return m_itens; }
    int Processo() const;

    // Handlers, also for tests.
    void CarregaInventarios();
    void CarregaItens();
    void MarcarTodos();
    // The keys of the ticked rows, in the list's order.
    QList<int> Selecionados() const;
    void Processa();

    QGroupBox* rgProcessos;
    QRadioButton* rbLiberar;
    QRadioButton* rbEstornar;
    QRadioButton* rbProcessar;
    QWidget* tsInventarios;
    TKxDbGrid* grdInventarios;
    QPushButton* btnMarcarTodos;
    TKxDbGrid* grdItens;
    QWidget* tsProcessando;
    QPlainTextEdit* mmProcessando;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QButtonGroup* m_processos;
    TContagemEstoque* m_inventario;
    TKxDataSet* m_inventarios;
    TKxDataSet* m_itens;
    TKxDataSource* m_dsInventarios;
    TKxDataSource* m_dsItens;
};
