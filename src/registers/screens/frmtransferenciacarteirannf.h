#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Transferência de Carteira": moves the chosen clients and pre-clients of
// the sellers of one user to the seller of another user (the work is
// TTransferenciaCarteiraHandle's). Pages: Filtros (the two users),
// Clientes/Pré-Clientes (the origin user's current links, ticked), Processo.
class TFrmTransferenciaCarteiraNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmTransferenciaCarteiraNNF(QWidget* parent = nullptr);
    ~TFrmTransferenciaCarteiraNNF() override;

    QWidget* tsClientes;
    QWidget* tsProcesso;
    TKxLocateCode* lcCooperadorOrigem;
    TKxLocateCode* lcCooperadorDestino;
    TKxDbGrid* grdVinculos;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QLabel* lblConcluida;

    // The in-memory record of the two users (pk_cooperadorOrigem, pk_cooperadorDestino).
    TKxClientDataSet* Filtro() const { return m_filtro.get(); }
    // The origin user's links the grid shows; nil before the second page.
    TKxDataSet* Vinculos() const { return m_vinculos.get(); }

    // What keeps the first page from being left (empty: nothing).
    QStringList Inconsistencias() const;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void FormCreate() override;

private:
    void AbreVinculos();
    bool Transfere();
    qint64 Cooperador(const char* campo) const;

    std::unique_ptr<TKxClientDataSet> m_filtro;
    TKxDataSource* m_dsFiltro;
    std::unique_ptr<TKxDataSet> m_vinculos;
    TKxDataSource* m_dsVinculos;
};
