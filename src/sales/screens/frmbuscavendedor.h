#pragma once

#include <QDialog>

class QPushButton;
class QWidget;
class TKxDataSource;
class TKxEditNum;
class TKxLocateCode;

// "Busca Vendedor": asks for a salesman (and, when the caller shows the
// panel, a quantity of records). The caller binds the salesman field to its
// own data source and reads the choice when the result is OK.
class TfrmBuscaVendedor final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaVendedor(QWidget* parent = nullptr);
    ~TfrmBuscaVendedor() override;

    // Kept for the callers that call them; they do nothing.
    void VendedorBeforeSearch() {}
    void VendedorBeforeLink() {}
    void VendedorExit() {}

    void Button1Click();
    void Button2Click();

    TKxLocateCode* FK_VENDEDORORCAMENTO;
    QWidget* pnRegistros;
    TKxEditNum* enRegistros;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
