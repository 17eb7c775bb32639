#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// Bar codes drawn with libzint as plain rectangles, so they print sharp on
// any device. Symbologies by the names the label configurations store:
// "CODE39", "CODE128", "I2of5", "EAN", "UPC".
class TCodigoBarras {
public:
    // True for one of the five names.
    static bool Conhecida(const QString& simbologia);
    // The symbol's width in modules (0 when the value cannot be encoded).
    static int Modulos(const QString& simbologia, const QString& valor);
    // Draws the bars of the value with `modulo` device units per module and
    // the given height from the top-left corner; false when it cannot be encoded.
    static bool Desenha(QPainter& pintor, const QPointF& origem, double modulo, double altura,
                        const QString& simbologia, const QString& valor);
    // Draws the bars stretched over the rectangle (device units), each bar's
    // edges on whole units so that bars of one width print alike.
    static bool DesenhaEm(QPainter& pintor, const QRectF& area, const QString& simbologia, const QString& valor);
};
