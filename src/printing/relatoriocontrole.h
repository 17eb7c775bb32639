#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

// What a control of a report band draws.
enum class TRelatorioControleTipo {
    Texto,      // a fixed text
    TextoDado,  // the value of a field of the report's data (or its sum)
    Memo,       // a text (fixed or from a field) wrapped in its width; the band grows to hold it
    Figura,     // a picture
    Linha,      // a line from the top-left to the bottom-right corner of its place
    Caixa,      // a rectangle
    CodigoBarras  // a bar code of a fixed text or of a field's value
};

// Which rows a data text sums instead of showing the current row's value.
enum class TRelatorioSoma {
    Nenhuma,
    Grupo,      // the rows of the group whose footer holds the control
    Relatorio   // every row printed so far (all of them in the summary)
};

// A text the report itself supplies, printed after the control's own text.
enum class TRelatorioSistema {
    Nenhum,
    NumeroFolha,       // the sheet's number in the document, plus DeslocamentoFolha
    DataHoraImpressao  // the moment the report is laid out, "dd/mm/aaaa hh:mm:ss"
};

// A named control of a band. Places and sizes are millimetres inside the band.
class TRelatorioControle final {
public:
    TRelatorioControle(TRelatorioControleTipo tipo, const QString& nome, const QRectF& posicao)
        : Posicao(posicao), m_tipo(tipo), m_nome(nome)
    {
        Fonte.setPointSizeF(8);
    }

    TRelatorioControleTipo Tipo() const { return m_tipo; }
    const QString& Nome() const { return m_nome; }

    QRectF Posicao;
    QString Texto;        // Texto and Memo without a field
    QString CampoDado;    // TextoDado, and a Memo that prints a field
    QString Formato;      // display format of a number ("###,##0.00"); the data view's when empty
    QFont Fonte;
    Qt::Alignment Alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    bool Visivel = true;
    QColor Cor = Qt::black;  // of a text
    TRelatorioSistema Sistema = TRelatorioSistema::Nenhum;
    int DeslocamentoFolha = 0;
    TRelatorioSoma Soma = TRelatorioSoma::Nenhuma;
    QImage Figura;
    double Espessura = 0.25;  // millimetres, of lines and boxes
    // A text cut to its width with an ellipsis instead of running past it.
    bool Reticencias = false;
    // Bar codes: the symbology's name ("CODE39", "CODE128", "I2of5", "EAN",
    // "UPC") and the width of one module in millimetres; with no module width
    // the symbol is stretched over the control's whole width. Bars take the
    // control's height.
    QString Simbologia;
    double Modulo = 0;

private:
    TRelatorioControleTipo m_tipo;
    QString m_nome;
};
