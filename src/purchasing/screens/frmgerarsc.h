#pragma once

#include "grfrmpadraowizard.h"
#include "schandle.h"

#include <QVector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Gerar SC por Necessidade de compra": the products to buy, from a planning
// sheet or from the stock below its minimum at the chosen places, and one
// purchase request of those ticked. The list is made anew each time
// "Selecionados" is entered, and once the request is written the wizard can
// no longer go back, so nothing is asked twice.
class TFrmGerarSC : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmGerarSC(QWidget* parent = nullptr);
    ~TFrmGerarSC() override;

    // The products of the list ticked in the grid.
    QStringList ProdutosMarcados() const;
    void MarcaTodos(bool marcados);
    const QVector<TNecessidadeCompra>& Necessidades() const { return m_necessidades; }
    // The request written on "Processo"; 0 when none.
    qint64 SolicitacaoGerada() const { return m_solicitacao; }

    QWidget* TabSelecionados;
    QWidget* tabProcesso;
    QDateEdit* edtDataPrevEntrega;
    QTableWidget* grdLocais;
    QComboBox* cbGrupo;
    QLineEdit* edtCaminho;
    QPushButton* btnPlanilha;
    QTableWidget* grdNecessidades;
    QPushButton* btnTodos;
    QPushButton* btnNenhum;
    QLabel* lblProcesso;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QDate DataPrevEntrega() const;
    void CarregaFiltros();
    void MostraNecessidades();
    void EscolhePlanilha();

    QVector<TNecessidadeCompra> m_necessidades;
    qint64 m_solicitacao = 0;
};
