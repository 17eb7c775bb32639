#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPagedPaintDevice;
class QPainter;

// One thing drawn on a sheet, placed in millimetres from the sheet's corner.
struct TRelatorioItem {
    enum TTipo { ItemTexto, ItemLinha, ItemCaixa, ItemFigura, ItemCodigoBarras, ItemFundo };
    TTipo Tipo = ItemTexto;
    QRectF Retangulo;
    QString Nome;           // of the control that drew it
    QString Texto;
    QFont Fonte;
    int Flags = 0;          // Qt alignment and wrap flags of a text
    QColor Cor = Qt::black; // of a text
    QColor Fundo;           // of an ItemFundo: a filled rectangle without border
    QImage Figura;
    double Espessura = 0.25;
    bool Reticencias = false;  // a text cut to its width
    QString Simbologia;        // a bar code of Texto
    double Modulo = 0;         // millimetres; 0 stretches the symbol over the width
};

struct TRelatorioFolha {
    QPageLayout Layout;
    QSizeF TamanhoMm;
    QVector<TRelatorioItem> Itens;
};

// A report laid out on sheets, ready to draw on any paged device (a PDF file,
// a printer) or on a picture for the preview.
class TRelatorioDocumento final {
public:
    QString Titulo;
    // The PDF's document information beside the title; written when any is
    // given (the creator is the program's own otherwise).
    struct TMetadados {
        QString Assunto;
        QString Autor;
        QString PalavrasChave;
        QString Criador;
        QString Produtor;
        bool Vazio() const
        {
            return Assunto.isEmpty() && Autor.isEmpty() && PalavrasChave.isEmpty() && Criador.isEmpty() &&
                   Produtor.isEmpty();
        }
    };
    TMetadados Metadados;
    QVector<TRelatorioFolha> Folhas;

    int FolhaCount() const { return Folhas.size(); }

    // Draws one sheet with the painter's origin at the sheet's corner.
    void DesenhaFolha(QPainter& painter, int folha, double pixelsPorMmX, double pixelsPorMmY) const;
    // Every sheet on the device, each with its own paper and orientation.
    // The device's margins are set to zero so that places are the sheet's.
    void Desenha(QPagedPaintDevice* device) const;
    // A PDF file, written under a temporary name and renamed when whole.
    // Raises EKxError when the file cannot be written.
    void GeraPDF(const QString& fileName) const;
    // One sheet as a picture at the given resolution (dots per inch).
    QImage Imagem(int folha, int dpi) const;
};
