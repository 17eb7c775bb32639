#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QLabel;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Consulta Reserva de Estoque": the products with stock reserved, and for
// one of them the sales orders and material requisitions holding it.
class TFrmConsultaEstoqueReservaNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmConsultaEstoqueReservaNNF(QWidget* parent = nullptr);
    ~TFrmConsultaEstoqueReservaNNF() override;

    // The parameter row as the first page holds it.
    QString ProdutoInicial() const;
    QString ProdutoFinal() const;
    int LocalEstoque() const;
    void SetParametros(const QString& inicial, const QString& final_, int local);

    TKxDataSet* Reservas() const { return m_reservas.get(); }
    TKxDataSet* ReservasPedidos() const { return m_pedidos.get(); }
    TKxDataSet* ReservasRM() const { return m_rms.get(); }

    // Handlers, also for tests.
    void tsProdutosShow();
    void tsDetalhesShow();
    void chkSomenteLocalClick();

    QWidget* tsParametros;
    QWidget* tsProdutos;
    QWidget* tsDetalhes;
    TKxLocateCode* fk_ProdIni;
    TKxLocateCode* fk_ProdFin;
    TKxLocateCode* fk_LocalEstoque;
    TKxDbGrid* dbgReservas;
    QLabel* lblDetalhes;
    TKxDbGrid* dbgVendas;
    TKxDbGrid* dbgEstoque;
    QCheckBox* chkSomenteLocal;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QString ProdutoAtual() const;
    void AbreDetalhes(int localPedidos, int localRM);

    std::unique_ptr<TKxClientDataSet> m_parametros;
    std::unique_ptr<TKxDataSet> m_reservas;
    std::unique_ptr<TKxDataSet> m_pedidos;
    std::unique_ptr<TKxDataSet> m_rms;
    TKxDataSource* m_dsParametros;
    TKxDataSource* m_dsReservas;
    TKxDataSource* m_dsPedidos;
    TKxDataSource* m_dsRms;
};
