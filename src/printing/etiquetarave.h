#pragma once

#include "etiqueta.h"

#include <QStringList>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class TKxDataSet;
class TRelatorio;

// A label model turned into printed pages: the model's paper and margins,
// labels of the model's height in its columns with its gap, filled across
// each row ("CL") or down each column ("LC"), one label per row of the print
// data set. Each field of the list is a text, or a bar code when its name
// holds "BARRA"; fields go where the layout editor placed them (pixels at a
// fixed 96 per inch, so a label prints alike on every workstation) or stack
// 0.2 inch apart from the label's top left.
class TEtiquetaRave : public TEtiqueta {
public:
    explicit TEtiquetaRave(const QString& chave = QString());
    ~TEtiquetaRave() override;

    static constexpr double PixelsPorPolegada = 96.0;

    TKxDataSet* Dados = nullptr;  // not owned
    QStringList Campos;
    QString Posicoes;
    QString TipoCodigoBarra;
    QString NomeConfiguracao;  // names the configuration in refusals

    // Refuses a custom paper without width or height and a bar-code field
    // without a known symbology, naming the model or the configuration.
    void Valida() const;
    // The page in inches (orientation applied).
    QSizeF Pagina() const;
    // The labels as a report: a page of the model's paper whose detail band,
    // one label high, prints in the model's columns over the print data set.
    std::unique_ptr<TRelatorio> Relatorio() const;
    // Writes every page to a PDF (under a temporary name, renamed when whole).
    void GeraPdf(const QString& arquivo);
    // Draws every label on a device whose page is already the model's.
    void Desenha(QPainter& pintor, QPagedPaintDevice& dispositivo);
};
