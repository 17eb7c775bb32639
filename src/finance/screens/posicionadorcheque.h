#pragma once

#include <QSizeF>
#include <QString>

#include <memory>

// Where the page printer puts the texts and rules of cheques, in
// centimetres from the top left corner of the page. The program's one draws
// on a Qt printer (or a PDF file); tests read back what was placed where.
class TPosicionadorCheque {
public:
    virtual ~TPosicionadorCheque() = default;
    // False when the job could not start (no printer, a file that cannot be written).
    virtual bool Inicia(const QSizeF& papelCm) = 0;
    // `y` is the text's baseline.
    virtual void Texto(double xCm, double yCm, const QString& texto) = 0;
    virtual void Linha(double x1Cm, double y1Cm, double x2Cm, double y2Cm) = 0;
    virtual void TamanhoFonte(int pontos) = 0;
    virtual int TamanhoFonteAtual() const = 0;
    virtual void NovaPagina() = 0;
    virtual void Termina() = 0;

    // The Qt printer of the program: the named printer, or a PDF file when
    // `arquivoPdf` is given.
    static std::unique_ptr<TPosicionadorCheque> Impressora(const QString& impressora, const QString& arquivoPdf);
};
