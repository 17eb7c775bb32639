#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;

// "Preview de Nota Fiscal": the note printed to "Nota.txt" shown as the text
// it is (one byte per position, Windows-1252), with a copy saved where the
// user chooses. The file is deleted when the preview closes.
class TFrmPreviewNF final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPreviewNF(const QString& arquivo, QWidget* parent = nullptr);
    ~TFrmPreviewNF() override;

    static void Executa();
    // The file the note printing writes.
    static QString ArquivoPreview();
    // "Salvar Arquivo": copies the preview to the chosen name, replacing it.
    bool SalvaComo(const QString& destino);

    // The save dialog and the modal showing, replaceable by tests.
    static std::function<QString(QWidget* parent)> EscolheDestino;
    static std::function<void(TFrmPreviewNF& dialogo)> Mostra;

    QPlainTextEdit* edtTexto;
    QPushButton* btnSalvar;

private:
    QString m_arquivo;
};
