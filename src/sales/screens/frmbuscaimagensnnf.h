#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Busca de Imagens": the image files of the lot registrations an order or
// note gave out for a product, each opened with the desktop's viewer.
class TfrmBuscaImagensNNF final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaImagensNNF(QWidget* parent = nullptr);
    ~TfrmBuscaImagensNNF() override;

    // tipo "P" (order) or "N" (note); the same registrations serve both.
    static void Executa(const QString& produto, qint64 pedidoNota, const QString& tipo);

    // Loads the rows; false (after telling the user) when there are none.
    bool Carrega(const QString& produto, qint64 pedidoNota);
    // Opens the current row's file when it is a document or image file.
    void btnAbrirArquivoClick();

    // Whether a path may be handed to the desktop: an existing regular file
    // of a document or image kind, never a program.
    static bool ArquivoPermitido(const QString& caminho);
    // Hands a checked file to the desktop; QDesktopServices unless replaced.
    static std::function<bool(const QString& caminho)> AbreArquivo;

    TKxDbGrid* dbg = nullptr;
    QPushButton* btnAbrirArquivo = nullptr;
    TKxDataSet* Dados() const { return m_dados.get(); }

private:
    std::unique_ptr<TKxDataSet> m_dados;
    TKxDataSource* m_ds = nullptr;
};
