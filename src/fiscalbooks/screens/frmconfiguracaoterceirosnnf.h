#pragma once

#include "formpadraogeral.h"

#include <memory>

class QComboBox;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Livro de Registro de Inventario Modelo P7.": the stock places of the
// session company with their mark for the inventory book ("Em Terceiros",
// "De Terceiros", "Proprio"), each choice saved at once.
class TFrmConfiguracaoTerceirosNNF final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmConfiguracaoTerceirosNNF(QWidget* parent = nullptr);
    ~TFrmConfiguracaoTerceirosNNF() override;

    // Shows the dialog modally.
    static void Executa(QWidget* parent);

    TKxDbGrid* grdLocais;
    QComboBox* cbxTipo;
    TKxDataSet* Locais() const { return m_locais.get(); }

    // The current place's mark shown in the list (none when it has no row).
    void MostraTipo();
    // The list's choice saved for the current place.
    void GravaTipo();

private:
    std::unique_ptr<TKxDataSet> m_locais;
    TKxDataSource* m_ds;
};
