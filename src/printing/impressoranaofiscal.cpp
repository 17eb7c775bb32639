/*
 * Builds and sends a receipt for a non-fiscal printer as an ESC/POS byte stream. The constructor
 * resets the printer and selects the code page that Cp1252 encodes into. Each
 * ImprimeLinhaNaoFiscal call appends one mode command, the aligned and encoded text, and CR LF,
 * and Finaliza adds the feed and cut. Envia sends a byte buffer to a port. The port comes from the
 * "PortaNaoFiscal" key of ConfigPDV.ini, located by ArquivoConfig and read by PortaConfigurada,
 * and Dispositivo maps it to a device path.
 */
#include "impressoranaofiscal.h"

#include "rawprinter.h"

#include "kxexception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

const QString TImpressoraNaoFiscal::FimDeLinha = QStringLiteral("\r\n");

namespace impressoranaofiscal {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

// ESC ! n: one command sets every mode of the line, so nothing is left over
// from the line before.
constexpr char ModoFonteB = 0x01;       // the small letter: 64 columns on 80 mm paper
constexpr char ModoEnfatizado = 0x08;
constexpr char ModoLarguraDupla = 0x20;
constexpr char ModoSublinhado = char(0x80);

// Holds the path set by SetArquivoConfig; an empty path means none is set.
QString& ArquivoFixo()
{
    static QString arquivo;
    return arquivo;
}

// Windows-1252, the code page the stream selects; a character the page lacks
// prints as "?".
QByteArray Cp1252(const QString& texto)
{
    static const struct {
        char16_t Unicode;
        char Byte;
    } extras[] = {
        {u'€', char(0x80)}, {u'‚', char(0x82)}, {u'ƒ', char(0x83)}, {u'„', char(0x84)}, {u'…', char(0x85)},
        {u'†', char(0x86)}, {u'‡', char(0x87)}, {u'ˆ', char(0x88)}, {u'‰', char(0x89)}, {u'Š', char(0x8A)},
        {u'‹', char(0x8B)}, {u'Œ', char(0x8C)}, {u'Ž', char(0x8E)}, {u'‘', char(0x91)}, {u'’', char(0x92)},
        {u'“', char(0x93)}, {u'”', char(0x94)}, {u'•', char(0x95)}, {u'–', char(0x96)}, {u'—', char(0x97)},
        {u'˜', char(0x98)}, {u'™', char(0x99)}, {u'š', char(0x9A)}, {u'›', char(0x9B)}, {u'œ', char(0x9C)},
        {u'ž', char(0x9E)}, {u'Ÿ', char(0x9F)},
    };
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // ASCII and U+00A0 to U+00FF keep their code as the byte. Any other character is looked up
        // in the table and becomes "?" if absent.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(char(u));
            continue;
        }
        char byte = '?';
        for (const auto& extra : extras) {
            if (extra.Unicode == u) {
                byte = extra.Byte;
                break;
            }
        }
        bytes.append(byte);
    }
    return bytes;
}

} // namespace impressoranaofiscal

TImpressoraNaoFiscal::TImpressoraNaoFiscal()
{
    using namespace impressoranaofiscal;
    // ESC @ resets the printer before the code-page command, so no earlier setting carries over.
    m_bytes.append(ESC).append('@');
    m_bytes.append(ESC).append('t').append(char(16));
}

int TImpressoraNaoFiscal::Largura(int fonte)
{
    switch (fonte) {
    case FonteCondensada:
        return 64;
    case FonteExpandida:
        return 23;
    default:
        return 48;
    }
}

QString TImpressoraNaoFiscal::Alinha(const QString& texto, int fonte, int alinhamento)
{
    // Example: at 48 columns, "TOTAL" has 43 columns spare. Right alignment puts 43 blanks before
    // it, and centring puts 21 on each side. A text wider than the line is never cut.
    const int sobra = Largura(fonte) - int(texto.size());
    if (alinhamento == AlinhaDireita)
        return QString(qMax(0, sobra), QLatin1Char(' ')) + texto;
    if (alinhamento == AlinhaCentro) {
        // Truncating division, as a longer text gets no blanks at all.
        const QString margem(qMax(0, sobra / 2), QLatin1Char(' '));
        return margem + texto + margem;
    }
    return texto;
}

void TImpressoraNaoFiscal::ImprimeLinhaNaoFiscal(const QString& texto, int fonte, bool italico, bool sublinhado,
                                                 bool negrito, int alinhamento)
{
    using namespace impressoranaofiscal;
    Q_UNUSED(italico);
    // A line equal to FimDeLinha sends only the line break, with no mode command.
    if (texto != FimDeLinha) {
        char modo = 0;
        // The modes are bits of one byte. Condensed and bold give 0x01 | 0x08 = 0x09, and a plain
        // line sends 0, which clears any mode from the line before.
        if (fonte == FonteCondensada)
            modo |= ModoFonteB;
        if (fonte == FonteExpandida)
            modo |= ModoLarguraDupla;
        if (negrito)
            modo |= ModoEnfatizado;
        if (sublinhado)
            modo |= ModoSublinhado;
        m_bytes.append(ESC).append('!').append(modo);
        m_bytes.append(Cp1252(Alinha(texto, fonte, alinhamento)));
    }
    m_bytes.append("\r\n");
}

void TImpressoraNaoFiscal::Finaliza()
{
    using namespace impressoranaofiscal;
    // Five empty lines come before the cut command.
    for (int i = 0; i < 5; ++i)
        m_bytes.append("\r\n");
    // GS V 66 0: feed to the cutter and cut.
    m_bytes.append(GS).append('V').append(char(66)).append(char(0));
}

void TImpressoraNaoFiscal::Envia(const QByteArray& bytes, const QString& porta)
{
    const QString nome = porta.trimmed();
    // An empty or all-blank port fails before anything is sent.
    if (nome.isEmpty())
        throw EKxError(QStringLiteral("A porta da impressora não fiscal não foi informada em \"ConfigPDV.ini\"."));
    const QString dispositivo = Dispositivo(nome);
    try {
        // When Dispositivo finds no device path, the name goes to the raw printer as written.
        TRawPrinter::Print(dispositivo.isEmpty() ? nome : dispositivo, bytes, QStringLiteral("Recibo"));
    } catch (const EKxError& erro) {
        QString detalhe = erro.Message();
        // A leading "-" in the printer's message is removed before the message is embedded in this
        // one.
        if (detalhe.startsWith(QLatin1Char('-')))
            detalhe.remove(0, 1);
        throw EKxError(QStringLiteral("Não foi possível imprimir na impressora não fiscal da porta \"%1\". %2")
                           .arg(nome, detalhe));
    }
}

QString TImpressoraNaoFiscal::ArquivoConfig()
{
    // A fixed path wins. Otherwise a file beside the executable is used if it exists, else the
    // path in the application's config folder, whether or not that file exists.
    if (!impressoranaofiscal::ArquivoFixo().isEmpty())
        return impressoranaofiscal::ArquivoFixo();
    const QString nome = QStringLiteral("ConfigPDV.ini");
    const QString aoLado = QDir(QCoreApplication::applicationDirPath()).filePath(nome);
    if (QFileInfo::exists(aoLado))
        return aoLado;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(nome);
}

void TImpressoraNaoFiscal::SetArquivoConfig(const QString& arquivo)
{
    impressoranaofiscal::ArquivoFixo() = arquivo;
}

QString TImpressoraNaoFiscal::PortaConfigurada(const QString& arquivo)
{
    // "COM1" is returned when the file cannot be opened or has no such key.
    const QString padrao = QStringLiteral("COM1");
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        return padrao;
    const QByteArray dados = file.readAll();
    // Older installations wrote their settings in the Windows code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(dados);
    // When the bytes are not valid UTF-8, they are read again as Latin-1.
    if (utf8.hasError())
        texto = QString::fromLatin1(dados);
    bool naSecao = false;
    for (const QString& bruta : texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString linha = bruta.trimmed();
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            // Section names are compared without regard to case, and the key counts only inside
            // "[Config]".
            naSecao = linha.mid(1, linha.size() - 2).trimmed().compare(QLatin1String("Config"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // A line with no "=", or with "=" first, is skipped.
        if (!naSecao || igual <= 0)
            continue;
        if (linha.left(igual).trimmed().compare(QLatin1String("PortaNaoFiscal"), Qt::CaseInsensitive) == 0) {
            // The first match wins, and its value may be empty, which Envia then rejects.
            return linha.mid(igual + 1).trimmed();
        }
    }
    return padrao;
}

QString TImpressoraNaoFiscal::Dispositivo(const QString& porta)
{
    const QString nome = porta.trimmed();
    // Only COM1 to COM99 match. "COM1" maps to "/dev/ttyS0" and "COM10" to "/dev/ttyS9", while
    // "COM0" does not match.
    static const QRegularExpression serial(QStringLiteral("^COM([1-9][0-9]?)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch achou = serial.match(nome);
    if (achou.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(achou.captured(1).toInt() - 1);
    if (QDir::isAbsolutePath(nome))
        return nome;
    // A name that is neither a COM port nor an absolute path gives an empty result.
    return QString();
}
