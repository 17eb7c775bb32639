#include "kxrtfview.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

namespace kxrtfview {

struct TEstado {
    bool Negrito = false;
    bool Italico = false;
    int Cor = 0;  // 0: the view's own colour
};

QColor Cor(int indice)
{
    switch (indice) {
    case 1: return QColor(Qt::black);
    case 2: return QColor(Qt::red);
    case 3: return QColor(Qt::blue);
    case 4: return QColor(0, 128, 0);
    case 5: return QColor(Qt::yellow);
    case 6: return QColor(255, 165, 0);
    default: return QColor();
    }
}

int CorPorNome(const QString& nome)
{
    static const char* const nomes[] = {"BLACK", "RED", "BLUE", "GREEN", "YELLOW", "ORANGE"};
    for (int i = 0; i < 6; ++i)
        if (nome.compare(QLatin1String(nomes[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QTextCharFormat Formato(const TEstado& e)
{
    QTextCharFormat f;
    f.setFontWeight(e.Negrito ? QFont::Bold : QFont::Normal);
    f.setFontItalic(e.Italico);
    if (e.Cor > 0)
        f.setForeground(Cor(e.Cor));
    return f;
}

bool IsLetra(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace kxrtfview

void KxRtfParaDocumento(const QString& rtf, QTextDocument* documento)
{
    using namespace kxrtfview;
    documento->clear();
    QTextCursor cursor(documento);
    QVector<TEstado> pilha;
    TEstado estado;
    Qt::Alignment alinhamento = Qt::AlignLeft;
    QString texto;

    const auto descarrega = [&] {
        if (!texto.isEmpty())
            cursor.insertText(texto, Formato(estado));
        texto.clear();
    };
    const auto alinha = [&](Qt::Alignment a) {
        descarrega();
        alinhamento = a;
        QTextBlockFormat bloco = cursor.blockFormat();
        bloco.setAlignment(a);
        cursor.setBlockFormat(bloco);
    };

    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = rtf.at(i);
        if (c == u'{') {
            descarrega();
            // Destinations that hold no text of the log: skipped whole.
            const QString resto = rtf.mid(i + 1, 12);
            if (resto.startsWith(QLatin1String("\\*")) || resto.startsWith(QLatin1String("\\fonttbl"))
                || resto.startsWith(QLatin1String("\\colortbl")) || resto.startsWith(QLatin1String("\\stylesheet"))
                || resto.startsWith(QLatin1String("\\info"))) {
                int nivel = 0;
                for (; i < n; ++i) {
                    const QChar d = rtf.at(i);
                    if (d == u'\\') {
                        ++i;
                        continue;
                    }
                    if (d == u'{')
                        ++nivel;
                    else if (d == u'}' && --nivel == 0)
                        break;
                }
                ++i;
                continue;
            }
            pilha.push_back(estado);
            ++i;
            continue;
        }
        if (c == u'}') {
            descarrega();
            if (!pilha.isEmpty())
                estado = pilha.takeLast();
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        if (c != u'\\') {
            texto += c;
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= n)
            break;
        const QChar s = rtf.at(i);
        if (!IsLetra(s)) {
            if (s == u'\'' && i + 2 < n) {
                bool ok = false;
                const int codigo = rtf.mid(i + 1, 2).toInt(&ok, 16);
                if (ok)
                    texto += QString::fromLatin1(QByteArray(1, char(codigo)));
                i += 3;
            } else {
                if (s == u'\\' || s == u'{' || s == u'}')
                    texto += s;
                else if (s == u'~')
                    texto += QChar(0xA0);
                ++i;
            }
            continue;
        }
        qsizetype fim = i;
        while (fim < n && IsLetra(rtf.at(fim)))
            ++fim;
        QString palavra = rtf.mid(i, fim - i);
        QString parametro;
        if (fim < n && (rtf.at(fim) == u'-' || rtf.at(fim).isDigit())) {
            qsizetype p = fim + 1;
            while (p < n && rtf.at(p).isDigit())
                ++p;
            parametro = rtf.mid(fim, p - fim);
            fim = p;
        }
        if (fim < n && rtf.at(fim) == u' ')
            ++fim;
        i = fim;

        const bool desliga = parametro == QLatin1String("0");
        if (palavra == QLatin1String("par")) {
            descarrega();
            QTextBlockFormat bloco;
            bloco.setAlignment(alinhamento);
            cursor.insertBlock(bloco);
        } else if (palavra == QLatin1String("line")) {
            texto += QChar(QChar::LineSeparator);
        } else if (palavra == QLatin1String("tab")) {
            texto += u'\t';
        } else if (palavra == QLatin1String("b")) {
            descarrega();
            estado.Negrito = !desliga;
        } else if (palavra == QLatin1String("i")) {
            descarrega();
            estado.Italico = !desliga;
        } else if (palavra == QLatin1String("plain")) {
            descarrega();
            estado = TEstado();
        } else if (palavra == QLatin1String("cf")) {
            descarrega();
            estado.Cor = parametro.toInt();
        } else if (palavra.startsWith(QLatin1String("cf")) && CorPorNome(palavra.mid(2)) > 0) {
            descarrega();
            estado.Cor = CorPorNome(palavra.mid(2));
        } else if (palavra == QLatin1String("qc")) {
            alinha(Qt::AlignHCenter);
        } else if (palavra == QLatin1String("qr")) {
            alinha(Qt::AlignRight);
        } else if (palavra == QLatin1String("ql") || palavra == QLatin1String("pard")) {
            alinha(Qt::AlignLeft);
        }
    }
    descarrega();
}

TKxRtfView::TKxRtfView(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTabStopDistance(48);
}

void TKxRtfView::SetRtf(const QString& rtf)
{
    m_rtf = rtf;
    KxRtfParaDocumento(rtf, document());
}
