#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TExportaProdEdi;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;

// "Exportação de Produtos.": the products of a code range with their
// inventory picture at a base date and stock place, written by a layout of
// EDI type 16 or as comma lines; every product or the ones ticked.
class TFrmExporProdEdi final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmExporProdEdi(QWidget* parent = nullptr);
    ~TFrmExporProdEdi() override;

    // The filter row: pk_layout, local, inicial, final.
    TKxClientDataSet* Filtro() const { return m_filtro.get(); }
    // Lists the range's products (the "Produtos" page's show).
    void ListaProdutos();
    // Writes the file (the last page's show).
    void Processa();

    TKxLocateCode* pk_layout;
    QLineEdit* EdtFile;
    QToolButton* btnFile;
    QDateEdit* Data;
    TKxLocateCode* ldblcbLocalESt;
    TKxLocateCode* FK_PRODInicial;
    TKxLocateCode* FK_PRODFinal;
    QRadioButton* Colunado;
    QRadioButton* RadioButton2;
    QWidget* TbsProd;
    QCheckBox* cbTodosClientes;
    QTableWidget* KxDbGrid1;
    QWidget* TbsProcessar;
    QLabel* LblCaption;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TExportaProdEdi> m_exporta;
    std::unique_ptr<TKxClientDataSet> m_filtro;
    TKxDataSource* m_dsFiltro;
};
