#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;
class TPedidoNotaBufferHandle;

// "Importação de Pedidos / Notas": a folder of a supplier's ".001" files and
// the layout that cuts them; the second page reads every file, writes the
// notes and lists the critique.
class TFrmPedidoNotaImportNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmPedidoNotaImportNNF(QWidget* parent = nullptr);
    ~TFrmPedidoNotaImportNNF() override;

    void SetLayout(qint64 layout);
    qint64 LayoutEscolhido() const;
    // Reads the folder and writes the notes; the critique page's show runs it.
    void Importa();

    QLineEdit* edtArquivo;
    QToolButton* btnArquivo;
    TKxLocateCode* lcLayout;
    QWidget* tsCriticas;
    QTableWidget* grdCritica;
    QWidget* tsConcluido;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TPedidoNotaBufferHandle> m_buffer;
    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
};
