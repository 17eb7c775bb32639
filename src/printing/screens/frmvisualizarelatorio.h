#pragma once

#include "relatoriodocumento.h"

#include <QWidget>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

// The preview of a report: its sheets one at a time, with printing (the
// printer chosen in the print dialog) and saving as a PDF file.
class TFrmVisualizaRelatorio : public QWidget {
    Q_OBJECT
public:
    explicit TFrmVisualizaRelatorio(QWidget* parent = nullptr);

    void SetDocumento(const TRelatorioDocumento& documento);
    const TRelatorioDocumento& Documento() const { return m_documento; }
    int FolhaAtual() const { return m_folha; }
    void MostraFolha(int folha);

    // Every sheet on the printer, at its own paper and orientation.
    void Imprime(QPrinter* printer) const;
    void SalvaPDF(const QString& fileName) const;

    // The print dialog, then the printer; false when the user gave up.
    static bool ImprimeComDialogo(const TRelatorioDocumento& documento, QWidget* parent);

private:
    void ImprimeClick();
    void SalvaClick();
    void Atualiza();

    TRelatorioDocumento m_documento;
    int m_folha = 0;
    int m_dpi = 96;
    QScrollArea* m_area = nullptr;
    QLabel* m_imagem = nullptr;
    QLabel* m_posicao = nullptr;
    QPushButton* m_anterior = nullptr;
    QPushButton* m_proxima = nullptr;
    QPushButton* m_imprime = nullptr;
    QPushButton* m_salva = nullptr;
};
