#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class TFreeBoleto;

// The bank slip of the new model: one A4 page with the payer's receipt above
// and the clearing copy with its interleaved 2 of 5 bar code below, drawn
// from the slip's variables. Written as PDF for the slip's e-mail and the
// DANFE's attachments, previewed or printed as one document of N pages.
class TImpressaoBoleto final {
public:
    TImpressaoBoleto() = delete;

    using TVariaveis = QVector<QPair<QString, QString>>;

    // The slip's variables in their order: texts upper-cased where the page
    // shows them so, 17 messages, instructions padded with blank lines to 7.
    static TVariaveis Variaveis(const TFreeBoleto& boleto);
    static QString Valor(const TVariaveis& variaveis, const QString& nome);

    // Draws one slip on the painter, `pontosPorMm` device units to a millimetre.
    static void DesenhaPagina(QPainter& pintor, double pontosPorMm, const TVariaveis& variaveis);
    // Draws the slips on the device, one page each; nothing for no slip.
    static void Desenha(QPagedPaintDevice& dispositivo, const QList<const TFreeBoleto*>& boletos);

    // Writes the slip as PDF under a temporary name and renames it; a file
    // of that name is replaced only when the new one is complete.
    static void ExportaBoletoPdf(const TFreeBoleto& boleto, const QString& arquivo);

    // Shows the slips as one document in the print preview, or prints them on
    // the default printer. The screens install both; headless runs refuse.
    using TSaida = std::function<void(const QList<const TFreeBoleto*>& boletos)>;
    static void SetVisualizador(TSaida visualizador);
    static void SetImpressora(TSaida impressora);
    static void VisualizaBoletos(const QList<const TFreeBoleto*>& boletos);
    static void ImprimeBoletos(const QList<const TFreeBoleto*>& boletos);
};
