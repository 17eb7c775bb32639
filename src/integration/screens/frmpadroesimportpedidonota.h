#pragma once

#include "grfrmpadrao.h"

#include <QList>

#include <memory>

class QComboBox;
class QPushButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Configurações Padrões para Importação - Notas / Pedidos": what the note
// import gives the notes and items of the session company that its files do
// not carry. Each control is a parameter of the company's defaults, by its
// name.
class TFrmPadroesImportPedidoNota final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmPadroesImportPedidoNota(QWidget* parent = nullptr);
    ~TFrmPadroesImportPedidoNota() override;

    // The stored defaults into the controls, and the controls back.
    void CarregaPadroes();
    void SalvaPadroes();

    QList<TKxLocateCode*> Lookups;
    QComboBox* desdobramentoIPI;
    QPushButton* btnProdutos;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
};
