/*
 * Maps the stored symbology names to libzint codes, encodes a value into a zint vector symbol, and
 * paints that symbol's rectangles with a QPainter. Codifica is the one path every public method
 * takes. On any failure it returns a null owning pointer, so Modulos gives 0 and both drawing
 * methods return false before touching the painter. Desenha scales the bars by a given module
 * width, while DesenhaEm stretches the whole symbol over a rectangle and snaps each bar edge to
 * whole units.
 */
#include "codigobarras.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace codigobarras {

int Simbologia(const QString& nome)
{
    if (nome == QLatin1String("CODE39"))
        return BARCODE_CODE39;
    if (nome == QLatin1String("CODE128"))
        return BARCODE_CODE128;
    if (nome == QLatin1String("I2of5"))
        return BARCODE_C25INTER;
    if (nome == QLatin1String("EAN"))
        return BARCODE_EANX;
    if (nome == QLatin1String("UPC"))
        return BARCODE_UPCA;
    // 0 is the not-found answer that Conhecida and Codifica test for. Names are compared
    // case-sensitively, so "code39" is not known.
    return 0;
}

using TSimbolo = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// The encoded symbol with its vector of bars; null when it cannot be encoded.
TSimbolo Codifica(const QString& nome, const QString& valor)
{
    // The deleter frees the zint symbol on every return path, including the early ones below.
    TSimbolo simbolo(ZBarcode_Create(), ZBarcode_Delete);
    const int tipo = Simbologia(nome);
    // The null result still carries ZBarcode_Delete so that it has the same pointer type as a real
    // symbol.
    if (!simbolo || tipo == 0)
        return TSimbolo(nullptr, ZBarcode_Delete);
    simbolo->symbology = tipo;
    simbolo->show_hrt = 0;
    // Surrounding spaces are dropped and the text is converted to Latin-1. A value that is empty
    // after trimming is refused before libzint sees it.
    const QByteArray dados = valor.trimmed().toLatin1();
    // Encoding and vector layout must each return below ZINT_ERROR, so warnings pass. The vector
    // must also exist with a positive width, which later divisions by that width rely on.
    if (dados.isEmpty()
        || ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()))
            >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(simbolo.get(), 0) >= ZINT_ERROR || !simbolo->vector || simbolo->vector->width <= 0)
        return TSimbolo(nullptr, ZBarcode_Delete);
    return simbolo;
}

// libzint lays the vector out at two units a module (times the symbol's scale).
double UnidadesPorModulo(const zint_symbol& simbolo)
{
    return 2.0 * (simbolo.scale > 0 ? simbolo.scale : 1.0);
}

}  // namespace codigobarras

bool TCodigoBarras::Conhecida(const QString& simbologia)
{
    return codigobarras::Simbologia(simbologia) != 0;
}

int TCodigoBarras::Modulos(const QString& simbologia, const QString& valor)
{
    const codigobarras::TSimbolo simbolo = codigobarras::Codifica(simbologia, valor);
    // Example: a vector 190 units wide at scale 1 gives lround(190 / 2) = 95 modules.
    return simbolo ? int(std::lround(simbolo->vector->width / codigobarras::UnidadesPorModulo(*simbolo))) : 0;
}

bool TCodigoBarras::Desenha(QPainter& pintor, const QPointF& origem, double modulo, double altura,
                            const QString& simbologia, const QString& valor)
{
    const codigobarras::TSimbolo simbolo = codigobarras::Codifica(simbologia, valor);
    if (!simbolo)
        return false;
    // Example: modulo 3 at scale 1 gives escala 1.5, so a bar at x 10 of width 2 starts 15 units
    // right of the origin and is 3 units wide.
    const double escala = modulo / codigobarras::UnidadesPorModulo(*simbolo);
    // save and restore give the caller back its own pen, brush and render hints after the bars are
    // painted.
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing, false);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    for (const zint_vector_rect* barra = simbolo->vector->rectangles; barra; barra = barra->next) {
        // Only rectangles whose colour is 0 or less, or exactly 7, are painted; every other
        // rectangle is skipped.
        if (barra->colour > 0 && barra->colour != 7)
            continue;
        // The symbol's own bar heights vary (EAN guards); every bar here takes the full height.
        pintor.drawRect(QRectF(origem.x() + barra->x * escala, origem.y(), barra->width * escala, altura));
    }
    pintor.restore();
    return true;
}

bool TCodigoBarras::DesenhaEm(QPainter& pintor, const QRectF& area, const QString& simbologia, const QString& valor)
{
    const codigobarras::TSimbolo simbolo = codigobarras::Codifica(simbologia, valor);
    if (!simbolo)
        return false;
    // One scale fits the full vector width to the area's width, and every bar takes the area's
    // whole height.
    const double escala = area.width() / simbolo->vector->width;
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing, false);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    for (const zint_vector_rect* barra = simbolo->vector->rectangles; barra; barra = barra->next) {
        if (barra->colour > 0 && barra->colour != 7)
            continue;
        // Each edge is rounded on its own instead of rounding the width. Example: escala 0.7 and a
        // bar at x 3 of width 1 give x0 = round(2.1) = 2 and x1 = round(2.8) = 3. Neighbouring
        // bars therefore meet without gaps.
        const double x0 = std::round(area.x() + barra->x * escala);
        const double x1 = std::round(area.x() + (barra->x + barra->width) * escala);
        // A bar whose two edges round to the same unit is still drawn one unit wide.
        pintor.drawRect(QRectF(x0, area.y(), std::max(1.0, x1 - x0), area.height()));
    }
    pintor.restore();
    return true;
}
