#pragma once

#include "grfrmpadraowizard.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Importação ECF": the fiscal printers' day files of a folder, imported
// each in its own transaction; the folder is remembered per user.
class TfrmECFImportacao final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmECFImportacao(QWidget* parent = nullptr);
    ~TfrmECFImportacao() override;

    QWidget* tsArquivo;
    QWidget* tsImportacao;
    QLineEdit* NomeArquivo;
    QPushButton* SpeedButton1;
    QListWidget* FileListBox;
    QLabel* lblImportacao;

    // The folder chooser; tests put their own.
    static std::function<QString(QWidget*, const QString&)> SelectFolder;

    void CarregaPasta();
    void SalvaPasta();
    void ListaArquivos();

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
};
