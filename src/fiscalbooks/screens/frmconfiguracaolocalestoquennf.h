#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Produtos de Terceiro, de Outros Estabelecimentos e Diversos": the stock
// places of the session company with their type for the stock book P3
// (3 other establishments, 4 third parties, 5 miscellaneous), each choice
// saved at once. A place marked for the inventory book P7 is left to it.
class TFrmConfiguracaoLocalEstoqueNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmConfiguracaoLocalEstoqueNNF(QWidget* parent = nullptr);
    ~TFrmConfiguracaoLocalEstoqueNNF() override;

    // Opened modally from the P3 screen.
    static void AbreConfiguracaoLocalEstoque(QWidget* parent);

    TKxDbGrid* bdbgLocalEstoqueDe;
    QComboBox* LabelDBComboBox1;
    TKxDataSet* Locais() const { return m_locais.get(); }

    void MostraTipo();
    void GravaTipo();

private:
    std::unique_ptr<TKxDataSet> m_locais;
    TKxDataSource* m_ds;
};
