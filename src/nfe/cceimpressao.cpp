/*
 * Prints or exports one correction-letter event as a single page. The constructor picks the needed
 * fields out of the event XML once, Cabecalho formats the issuer's lines with the two masks below,
 * and Desenha lays everything out from top to bottom in tenths of a millimetre. Imprime sets up an
 * A4 page with 15 mm margins and the scale before drawing. ExportaPdf runs Imprime on a PDF writer
 * over a QSaveFile, so a failed export leaves any existing file as it was.
 */
#include "cceimpressao.h"

#include "kxexception.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace cceimpressao {

// Fills the model from left to right: "01234567" with "#####-###" gives "01234-567", while a
// seven-digit "1234567" does not match the eight "#" and is returned unchanged.
QString Mascara(const QString& digitos, const QString& modelo)
{
    // "#" takes the next digit; a text of another length is printed as it is.
    const qsizetype esperados = modelo.count(QLatin1Char('#'));
    if (digitos.size() != esperados)
        return digitos;
    QString resultado;
    qsizetype i = 0;
    for (const QChar c : modelo)
        resultado += c == QLatin1Char('#') ? digitos.at(i++) : c;
    return resultado;
}

// Keeps digit characters only. "(11) 3234-5678" becomes "1132345678", whose ten digits do not fit
// the twelve "#" of the phone model, so the phone is then printed as those bare digits.
QString SoDigitos(const QString& texto)
{
    QString d;
    for (const QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

}  // namespace cceimpressao

TCCeImpressao::TCCeImpressao(const QByteArray& xmlEvento, const TEmitente& emitente) : m_emitente(emitente)
{
    QXmlStreamReader leitor(xmlEvento);
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (!leitor.isStartElement())
            continue;
        // When a listed name occurs more than once, only its first occurrence in document order is
        // stored and the later ones are read past.
        const QString nome = leitor.name().toString();
        if (nome == QLatin1String("chNFe") || nome == QLatin1String("nSeqEvento") || nome == QLatin1String("dhEvento")
            || nome == QLatin1String("xCorrecao") || nome == QLatin1String("xCondUso") || nome == QLatin1String("nProt")
            || nome == QLatin1String("dhRegEvento") || nome == QLatin1String("CNPJ") || nome == QLatin1String("tpAmb")) {
            const QString texto = leitor.readElementText();
            if (!m_campos.contains(nome))
                m_campos.insert(nome, texto);
        }
    }
    // A malformed document or a letter without correction text throws, so every built object has a
    // non-empty xCorrecao; other fields may be missing, and Campo then returns an empty string.
    if (leitor.hasError() || m_campos.value(QStringLiteral("xCorrecao")).isEmpty())
        throw EKxError(QStringLiteral("-A carta de correção ainda não tem o XML do evento registrado."));
}

QStringList TCCeImpressao::Cabecalho() const
{
    using namespace cceimpressao;
    const TEmitente& e = m_emitente;
    return {e.Nome,
            QStringLiteral("FONE: ") + Mascara(SoDigitos(e.Fone), QStringLiteral("(####)####-####")),
            e.Endereco + QStringLiteral(", ") + e.Numero + QStringLiteral(" - ") + e.Bairro,
            QStringLiteral("CEP: ") + Mascara(SoDigitos(e.Cep), QStringLiteral("#####-###")) + QStringLiteral(" - ")
                + e.Cidade + QLatin1Char('/') + e.Uf};
}

void TCCeImpressao::Desenha(QPainter& painter, double largura) const
{
    // Units: the device's, scaled so that 1 unit is 0.1 mm.
    double y = 0;
    // Measures the wrapped text in a box 100000 units (10 m) tall, draws it at y in exactly the
    // measured height, then moves y below it plus 10 units (1 mm), so the order of calls is the
    // order on the page. The factor 3.53 turns points into tenths of a millimetre (1 pt is about
    // 0.353 mm): 10 pt gives 35 units, 3.5 mm.
    const auto texto = [&](const QString& t, int pontos, bool negrito, Qt::Alignment alinhamento = Qt::AlignLeft) {
        QFont fonte(QStringLiteral("Sans Serif"));
        fonte.setPixelSize(qRound(pontos * 3.53));
        fonte.setBold(negrito);
        painter.setFont(fonte);
        const QRectF area(0, y, largura, 100000);
        const QRectF usado = painter.boundingRect(area, int(alinhamento) | Qt::TextWordWrap, t);
        painter.drawText(QRectF(0, y, largura, usado.height()), int(alinhamento) | Qt::TextWordWrap, t);
        y += usado.height() + 10;
    };
    const QStringList cabecalho = Cabecalho();
    texto(cabecalho.value(0), 12, true);
    for (int i = 1; i < cabecalho.size(); ++i)
        texto(cabecalho.at(i), 9, false);
    // A 2 mm gap, a rule across the full width, then another 2 mm gap before the title.
    y += 20;
    painter.drawLine(QPointF(0, y), QPointF(largura, y));
    y += 20;
    texto(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"), 14, true, Qt::AlignHCenter);
    if (Campo(QStringLiteral("tpAmb")) == QLatin1String("2"))
        texto(QStringLiteral("SEM VALOR FISCAL"), 10, true, Qt::AlignHCenter);
    y += 20;
    texto(QStringLiteral("Chave de acesso da NF-e: ") + Campo(QStringLiteral("chNFe")), 9, false);
    texto(QStringLiteral("Sequência: ") + Campo(QStringLiteral("nSeqEvento")) + QStringLiteral("    Data do evento: ")
              + Campo(QStringLiteral("dhEvento")),
          9, false);
    texto(QStringLiteral("Protocolo: ") + Campo(QStringLiteral("nProt")) + QStringLiteral("    Registro: ")
              + Campo(QStringLiteral("dhRegEvento")),
          9, false);
    y += 20;
    texto(QStringLiteral("Correção:"), 10, true);
    texto(Campo(QStringLiteral("xCorrecao")), 10, false);
    y += 30;
    texto(QStringLiteral("Condições de uso:"), 8, true);
    texto(Campo(QStringLiteral("xCondUso")), 8, false);
}

void TCCeImpressao::Imprime(QPagedPaintDevice* dispositivo) const
{
    dispositivo->setPageSize(QPageSize(QPageSize::A4));
    dispositivo->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPainter painter(dispositivo);
    const QRect area = painter.viewport();
    // 254 tenths of a millimetre make an inch. At 300 dpi this gives about 1.18 device pixels per
    // unit, and the 180 mm left between the margins, about 2126 pixels, reaches Desenha as a width
    // of about 1800 units.
    const double escala = dispositivo->logicalDpiX() / 254.0;  // device units per 0.1 mm
    painter.scale(escala, escala);
    Desenha(painter, area.width() / escala);
}

void TCCeImpressao::ExportaPdf(const QString& arquivo) const
{
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
    {
        // The writer lives in its own scope so it is gone before commit gives the file its final
        // name; a failing commit discards the temporary and leaves the destination untouched.
        QPdfWriter pdf(&saida);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Carta de Correção Eletrônica"));
        Imprime(&pdf);
    }
    if (!saida.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
}
