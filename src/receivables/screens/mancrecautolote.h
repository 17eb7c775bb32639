#pragma once

#include "mancrecauto.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QStackedWidget;
class TKxClientDataSet;
class TKxDbGrid;

// "Cadastro de Receitas Fixas em Lote": batch fixed revenues, whose titles
// are made for every client of a selection (a code range, a category or a
// range of billing postal codes). The selection is not stored with the
// template: it is made again after the screen is reopened.
class TmanCRecAutoLote final : public TmanCRecAuto {
    Q_OBJECT
public:
    explicit TmanCRecAutoLote(QWidget* parent = nullptr);
    ~TmanCRecAutoLote() override;

    TKxDbGrid* GridClientes;
    QGroupBox* rgFiltro;
    QButtonGroup* grpFiltro;
    QStackedWidget* nbFiltroCli;
    TKxLocateCode* FK_CliForFin;
    TKxLocateCode* FK_FILTRO;
    TKxEdit* meCEPIni;
    TKxEdit* meCEPFin;

    TKxClientDataSet* Clientes() const { return m_clientes.get(); }
    void rgFiltroClick();
    void btFiltroCodClick();

protected:
    void FormCreate() override;
    QVector<qint64> ClientesDaLista() const override;

private:
    std::unique_ptr<TKxClientDataSet> m_clientes;
};
