// The log viewer reads the rich-text words the processes write: the text
// comes out whole, and each run carries its colour, weight and slant.
#include "kxrtfview.h"

#include "kxtextutils.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace rtfview_test {

// The format of the character at `posicao` of the document's plain text.
QTextCharFormat FormatoEm(QTextDocument& d, int posicao)
{
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (posicao >= f.position() && posicao < f.position() + f.length())
                return f.charFormat();
        }
    return QTextCharFormat();
}

TEST(RtfView, LogWordsBecomeTextAndFormats)
{
    const struct {
        const char* caso;
        const char* rtf;
        const char* texto;
        const char* marca;  // a piece of the text whose first character is checked
        bool negrito;
        bool italico;
        QRgb cor;  // 0: no colour of its own
    } casos[] = {
        {"bold on and off", "\\b Qtd:\\b0  3", "Qtd: 3", "Qtd", true, false, 0},
        {"bold ends", "\\b Qtd:\\b0  3", "Qtd: 3", "3", false, false, 0},
        {"numbered colour", "\\cf2 erro\\cf1  ok", "erro ok", "erro", false, false, qRgb(255, 0, 0)},
        {"named colour", "\\cfBLUE azul", "azul", "azul", false, false, qRgb(0, 0, 255)},
        {"italic", "\\i nota\\i0  fim", "nota fim", "nota", false, true, 0},
        {"group keeps its state", "{\\b forte} fraco", "forte fraco", "fraco", false, false, 0},
        {"tabs", "a\\tab\\tab b", "a\t\tb", "b", false, false, 0},
        {"escaped characters", "\\'e7\\'e3o \\{x\\} c:\\\\", "\u00e7\u00e3o {x} c:\\", "x", false, false, 0},
        {"font table skipped", "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\generator X;}\\pard texto}", "texto", "texto",
         false, false, 0},
        {"unknown words ignored", "\\viewkind4\\uc1\\f1\\fs20 ok", "ok", "ok", false, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTextDocument d;
        KxRtfParaDocumento(QString::fromUtf8(c.rtf), &d);
        const QString texto = d.toPlainText();
        EXPECT_EQ(texto, QString::fromUtf8(c.texto));
        const int pos = int(texto.indexOf(QString::fromUtf8(c.marca)));
        ASSERT_GE(pos, 0);
        const QTextCharFormat f = FormatoEm(d, pos);
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.negrito);
        EXPECT_EQ(f.fontItalic(), c.italico);
        if (c.cor)
            EXPECT_EQ(f.foreground().color().rgb(), c.cor);
        else
            EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush));
    }
}

// A log as the processes keep it, through the conversion they use: one
// paragraph per line, centred lines where asked, and plain ones after \pard.
TEST(RtfView, ParagraphsAndCentringOfAConvertedLog)
{
    const QString log = QStringLiteral("\\qc\\b Resumo\\b0\r\n\\pard\\cfRED Título recusado\r\n\\cfBLACK fim");
    TKxRtfView view;
    view.SetRtf(TextToRTF(log));
    QTextDocument* d = view.document();
    ASSERT_EQ(d->blockCount(), 3);
    EXPECT_EQ(d->findBlockByNumber(0).text(), QStringLiteral("Resumo"));
    EXPECT_EQ(d->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The converter keeps the space written after a colour name.
    EXPECT_EQ(d->findBlockByNumber(1).text(), QString::fromUtf8(" Título recusado"));
    EXPECT_EQ(d->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(FormatoEm(*d, d->findBlockByNumber(1).position() + 1).foreground().color().rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(d->findBlockByNumber(2).text(), QStringLiteral(" fim"));
    EXPECT_TRUE(view.isReadOnly());
}

}  // namespace rtfview_test
