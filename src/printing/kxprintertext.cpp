/*
 * Builds text pages for line printers and sends them raw to a printer or appends them to a file.
 * NovaPagina sets up a page of a fixed number of empty lines, and it must come first because
 * Escreve only accepts line numbers inside that page. Escreve lays text into a line at a 1-based
 * column and records the style codes of the printer type chosen by SelecionaImpressora (Epson, HP
 * or generic), each code written as "#" plus three decimal digits per byte. On printing, each line
 * gets its codes inserted as private-use characters, accents become overstrikes, and the line is
 * encoded to Windows-1252 bytes. Imprime sends the whole page at once. A regular file is rewritten
 * through a temporary file and a rename, using an in-memory copy of what it holds.
 */
#include "kxprintertext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kxcp1252.h"
#include "kxexception.h"
#include "kxsysutils.h"
#include "rawprinter.h"

namespace KxPrinterTextImpl {

// Inside a page line a control byte is held as a private-use character, so
// that it never mixes with the text's own characters and passes the accent
// rewriting untouched.
constexpr char16_t kCodeBase = 0xF700;

// Byte 0x0F becomes U+F70F; EncodeLine maps these back one to one.
QString CodeChars(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(QChar(char16_t(kCodeBase + quint8(b))));
    return out;
}

// A code text as held in a page line. Every text written decodes its codes,
// and a print uses a handful of distinct ones: each is decoded once.
QString DecodedChars(const QString& codigo)
{
    // A command with no code adds nothing to the line.
    if (codigo.isEmpty())
        return QString();
    // One cache per thread, so threads need no lock. Once it holds 256 codes, new ones are decoded
    // each time without being stored.
    static thread_local QHash<QString, QString> decodificados;
    if (const auto it = decodificados.constFind(codigo); it != decodificados.constEnd())
        return *it;
    // DecodificaCodigo raises on a malformed code, so a bad code set fails in Escreve before
    // anything is stored.
    const QString chars = CodeChars(TKxPrinterText::DecodificaCodigo(codigo));
    if (decodificados.size() < 256)
        decodificados.insert(codigo, chars);
    return chars;
}

QString OnCodes(const TCustomPrinter& p, TEstilosTexto e)
{
    QString s;
    // The codes always come in this fixed order, whatever order the styles were given in. A style
    // whose code the printer type leaves empty, such as FonteNormal on Epson, adds nothing.
    if (e.Contem(etInicializacao)) s += p.CodigoInicializacao;
    if (e.Contem(etLinhas6)) s += p.Codigo6LPP;
    if (e.Contem(etLinhas8)) s += p.Codigo8LPP;
    if (e.Contem(etFonteNormal)) s += p.FonteNormal;
    if (e.Contem(etNegrito)) s += p.AtivaNegrito;
    if (e.Contem(etItalico)) s += p.AtivaItalico;
    if (e.Contem(etSublinhado)) s += p.AtivaSublinhado;
    if (e.Contem(etCondensado)) s += p.AtivaCondensado;
    if (e.Contem(etExpandido)) s += p.AtivaExpandido;
    return s;
}

QString OffCodes(const TCustomPrinter& p, TEstilosTexto e)
{
    QString s;
    // Only the five toggled modes have off codes; initialisation, line spacing and normal font are
    // never undone.
    if (e.Contem(etNegrito)) s += p.DesativaNegrito;
    if (e.Contem(etItalico)) s += p.DesativaItalico;
    if (e.Contem(etSublinhado)) s += p.DesativaSublinhado;
    if (e.Contem(etCondensado)) s += p.DesativaCondensado;
    if (e.Contem(etExpandido)) s += p.DesativaExpandido;
    return s;
}

void CheckCp1252(const QString& texto)
{
    // The whole text is checked before Escreve stores anything, so a refused character leaves the
    // page and its commands untouched.
    for (QChar c : texto) {
        if (KxCp1252Byte(c.unicode()) < 0) {
            // The code point is shown as four hex digits, e.g. U+20AC.
            throw EKxError(QStringLiteral("-O caractere \"%1\" (U+%2) do texto \"%3\" não existe na página de código "
                                          "Windows-1252 da impressora e não pode ser impresso.")
                               .arg(QString(c))
                               .arg(uint(c.unicode()), 4, 16, QLatin1Char('0'))
                               .arg(texto));
        }
    }
}

QByteArray EncodeLine(const QString& line)
{
    QByteArray out;
    out.reserve(line.size() + 2);
    for (QChar c : line) {
        const char16_t u = c.unicode();
        // Private-use characters from CodeChars go back to their own byte. Anything else must map
        // to a Windows-1252 byte.
        if (u >= kCodeBase && u <= kCodeBase + 0xFF) {
            out.append(char(u - kCodeBase));
            continue;
        }
        const int b = KxCp1252Byte(u);
        if (b < 0)  // Escreve let it through: only our own codes get here otherwise
            throw EKxError(QStringLiteral("-O caractere \"%1\" não existe na página de código Windows-1252.").arg(QString(c)));
        out.append(char(b));
    }
    return out;
}

} // namespace KxPrinterTextImpl

TEpson::TEpson()
{
    // Epson sets no FonteNormal, so etFonteNormal adds no code on this printer type.
    CodigoInicializacao = QStringLiteral("#027#064");
    Codigo6LPP = QStringLiteral("#027#050");
    Codigo8LPP = QStringLiteral("#027#048");
    CodigoEject = QStringLiteral("#012");
    AtivaCondensado = QStringLiteral("#015");
    AtivaItalico = QStringLiteral("#027#052");
    AtivaNegrito = QStringLiteral("#027#071");
    AtivaExpandido = QStringLiteral("#027#087#001");
    AtivaSublinhado = QStringLiteral("#027#045#001");
    DesativaCondensado = QStringLiteral("#018");
    DesativaItalico = QStringLiteral("#027#053");
    DesativaNegrito = QStringLiteral("#027#072");
    DesativaExpandido = QStringLiteral("#027#087#000");
    DesativaSublinhado = QStringLiteral("#027#045#000");
}

THP::THP()
{
    // The initialisation is the 6-lines code followed by the normal-font code. DesativaItalico and
    // DesativaExpandido are the same string as FonteNormal.
    CodigoInicializacao = QStringLiteral("#027#038#108#054#068#027#040#115#048#083");
    Codigo6LPP = QStringLiteral("#027#038#108#054#068");
    Codigo8LPP = QStringLiteral("#027#038#108#056#068");
    CodigoEject = QStringLiteral("#012");
    FonteNormal = QStringLiteral("#027#040#115#048#083");
    AtivaCondensado = QStringLiteral("#027#038#107#050#083");
    AtivaItalico = QStringLiteral("#027#040#115#049#083");
    AtivaNegrito = QStringLiteral("#027#040#115#051#066");
    AtivaExpandido = QStringLiteral("#027#040#115#050#052#083");
    AtivaSublinhado = QStringLiteral("#027#038#100#048#068");
    DesativaCondensado = QStringLiteral("#027#038#107#048#083");
    DesativaItalico = QStringLiteral("#027#040#115#048#083");
    DesativaNegrito = QStringLiteral("#027#040#115#048#066");
    DesativaExpandido = QStringLiteral("#027#040#115#048#083");
    DesativaSublinhado = QStringLiteral("#027#038#100#064");
}

TGenerica::TGenerica()
{
    // The initialisation is Codigo6LPP followed by FonteNormal. The on and off codes of the
    // toggled modes match Epson's.
    CodigoInicializacao = QStringLiteral("#027#050#027#120#000");
    Codigo6LPP = QStringLiteral("#027#050");
    Codigo8LPP = QStringLiteral("#027#048");
    CodigoEject = QStringLiteral("#012");
    FonteNormal = QStringLiteral("#027#120#000");
    AtivaCondensado = QStringLiteral("#015");
    AtivaItalico = QStringLiteral("#027#052");
    AtivaNegrito = QStringLiteral("#027#071");
    AtivaExpandido = QStringLiteral("#027#087#001");
    AtivaSublinhado = QStringLiteral("#027#045#001");
    DesativaCondensado = QStringLiteral("#018");
    DesativaItalico = QStringLiteral("#027#053");
    DesativaNegrito = QStringLiteral("#027#072");
    DesativaExpandido = QStringLiteral("#027#087#000");
    DesativaSublinhado = QStringLiteral("#027#045#000");
}

TKxPrinterText::TKxPrinterText() = default;
TKxPrinterText::~TKxPrinterText() = default;

const TCustomPrinter& TKxPrinterText::ComandosAtuais() const
{
    // tiEpson and any value not listed fall through to the Epson set.
    switch (m_tipo) {
    case tiHP:
        return HP;
    case tiGenerica:
        return Generica;
    case tiEpson:
        break;
    }
    return Epson;
}

void TKxPrinterText::NovaPagina()
{
    // The commands of the previous page are dropped along with its text.
    m_pagina.clear();
    m_comandos.clear();
    // The page has exactly m_linhas lines; Escreve and BytesDaPagina depend on that count.
    for (int i = 0; i < m_linhas; ++i)
        m_pagina.append(QString());
}

void TKxPrinterText::Escreve(int linha, int coluna, const QString& texto, TEstilosTexto estilos)
{
    // The range is checked against the page as built, so Escreve before NovaPagina refuses every
    // line.
    if (linha < 0 || linha >= m_pagina.size()) {
        throw EKxError(QStringLiteral("A linha : %1 definida em : %2 é maior que o total de linha definido: %3")
                           .arg(linha)
                           .arg(texto)
                           .arg(m_linhas));
    }
    KxPrinterTextImpl::CheckCp1252(texto);
    const TCustomPrinter& set = ComandosAtuais();
    // Kept decoded: a page is sent once or more, its codes made once.
    m_comandos.append({linha, coluna, int(texto.size()),
                       KxPrinterTextImpl::DecodedChars(KxPrinterTextImpl::OnCodes(set, estilos)),
                       KxPrinterTextImpl::DecodedChars(KxPrinterTextImpl::OffCodes(set, estilos))});

    // The line as if padded with blanks (to 512 columns, where the written
    // texts end), cut where the text goes. A column below 1 counts as 1 for
    // what follows the text.
    QString s = m_pagina.at(linha);
    // For line "ABCDEFGH", column 3 and text "xy": antes 2, depois max(1, 5) - 1 = 4. The result
    // is "AB" + "xy" + "EFGH" = "ABxyEFGH". Text written at column 5 on line "AB" first pads to
    // "AB  ", giving "AB  z".
    const int antes = std::max(0, coluna - 1);
    const int depois = std::max(1, coluna + int(texto.size())) - 1;
    if (s.size() < antes)
        s += QString(antes - s.size(), QLatin1Char(' '));
    QString novo = s.left(antes) + texto + (depois < 512 ? s.mid(depois) : QString());
    int fim = novo.size();
    // Trailing blanks are dropped, so a stored line ends on its last non-blank character and
    // padding is added only where a later text needs it.
    while (fim > 0 && novo.at(fim - 1) == QLatin1Char(' '))
        --fim;
    novo.truncate(fim);
    m_pagina[linha] = novo;

    // Called after every write, with the printer.
    if (OnCancelPrint)
        OnCancelPrint(this);
}

QByteArray TKxPrinterText::DecodificaCodigo(const QString& codigo)
{
    QByteArray out;
    // Each byte takes exactly four characters: "#065#066" gives bytes 65 and 66. An empty code
    // gives no bytes.
    for (int i = 0; i < codigo.size(); i += 4) {
        // A short group such as "#12", a missing "#", non-digits, or a value over 255 raises with
        // the whole code in the message.
        bool ok = codigo.at(i) == QLatin1Char('#') && i + 4 <= codigo.size();
        const int value = ok ? codigo.mid(i + 1, 3).toInt(&ok) : 0;
        if (!ok || value < 0 || value > 255)
            throw EKxError(QStringLiteral("-Código de impressora inválido: \"%1\".").arg(codigo));
        out.append(char(value));
    }
    return out;
}

QString TKxPrinterText::TrocaAcentos(const QString& linha)
{
    QString out;
    out.reserve(linha.size() + 16);
    // Each listed letter becomes three characters: the bare letter, a backspace and the sign, so
    // "ã" becomes "a", backspace, "~" and the printer overstrikes. A line grows by two per accent;
    // any other character passes as it is.
    for (QChar c : linha) {
        QChar base;
        char sinal = 0;
        switch (c.unicode()) {
        case u'À': base = u'A'; sinal = '`'; break;
        case u'à': base = u'a'; sinal = '`'; break;
        case u'Á': base = u'A'; sinal = '\''; break;
        case u'É': base = u'E'; sinal = '\''; break;
        case u'Í': base = u'I'; sinal = '\''; break;
        case u'Ó': base = u'O'; sinal = '\''; break;
        case u'Ú': base = u'U'; sinal = '\''; break;
        case u'á': base = u'a'; sinal = '\''; break;
        case u'é': base = u'e'; sinal = '\''; break;
        case u'í': base = u'i'; sinal = '\''; break;
        case u'ó': base = u'o'; sinal = '\''; break;
        case u'ú': base = u'u'; sinal = '\''; break;
        case u'Â': base = u'A'; sinal = '^'; break;
        case u'Ê': base = u'E'; sinal = '^'; break;
        case u'Ô': base = u'O'; sinal = '^'; break;
        case u'â': base = u'a'; sinal = '^'; break;
        case u'ê': base = u'e'; sinal = '^'; break;
        case u'ô': base = u'o'; sinal = '^'; break;
        case u'Ã': base = u'A'; sinal = '~'; break;
        case u'Õ': base = u'O'; sinal = '~'; break;
        case u'ã': base = u'a'; sinal = '~'; break;
        case u'õ': base = u'o'; sinal = '~'; break;
        case u'Ç': base = u'C'; sinal = ','; break;
        case u'ç': base = u'c'; sinal = ','; break;
        default: break;
        }
        if (sinal == 0) {
            out.append(c);
        } else {
            out.append(base);
            out.append(QChar(u'\b'));
            out.append(QLatin1Char(sinal));
        }
    }
    return out;
}

QString TKxPrinterText::LinhaFormatada(int linha, const QVector<int>& comandos) const
{
    QString s = m_pagina.at(linha);
    // Commands are walked from the last added to the first; at one position, codes inserted later
    // end up in front. Positions are clamped to the line's current length, so codes past the
    // text's end go at the line's end.
    for (int k = int(comandos.size()) - 1; k >= 0; --k) {
        const TComando& c = m_comandos.at(comandos.at(k));
        if (UseCmdOut && !c.desativa.isEmpty()) {
            // One character after the character that follows the text: the
            // printed forms were aligned on this place.
            s.insert(std::clamp(c.coluna + c.tamanho, 0, int(s.size())), c.desativa);
        }
        // The codes are inserted before TrocaAcentos, so their places follow the page's columns
        // and not the lengthened line.
        if (!c.ativa.isEmpty())
            s.insert(std::clamp(c.coluna - 1, 0, int(s.size())), c.ativa);
    }
    return TrocaAcentos(s);
}

QByteArray TKxPrinterText::BytesDaPagina() const
{
    // The commands of each line, in the order they were added.
    QVector<QVector<int>> porLinha(m_pagina.size());
    // Each command is listed under its own line, in the order Escreve added it.
    for (int i = 0; i < m_comandos.size(); ++i)
        porLinha[m_comandos.at(i).linha].append(i);
    QByteArray out;
    for (int i = 0; i < m_pagina.size(); ++i) {
        out += KxPrinterTextImpl::EncodeLine(LinhaFormatada(i, porLinha.at(i)));
        // Every line, even an empty one, ends in CR LF, so the page always has m_linhas lines.
        out += "\r\n";
    }
    if (EjectWhenEndPage)
        out += " \r\n";
    return out;
}

void TKxPrinterText::Imprime()
{
    // The whole page is made before anything is sent, so that a bad code
    // never leaves half a page in the file or on the printer.
    const QByteArray bytes = BytesDaPagina();
    // No file name sends the page to the printer named in Local.
    if (FileName.isEmpty()) {
        TRawPrinter::Print(Local, bytes);
        return;
    }
    // Pages go on after what the file holds. The file is never written in
    // place: each print writes the whole document aside and renames it over
    // the name, so whoever reads it (a preview, the spooler) finds whole pages
    // only, and a failure or a crash in the middle leaves the file as it was.
    const QFileInfo destino(FileName);
    // A name that exists but is not a regular file gets the page appended directly, with no
    // temporary file.
    if (destino.exists() && !destino.isFile()) {
        // A device or a pipe takes the page as it comes.
        QFile saida(FileName);
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Append))
            throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo %1: %2").arg(FileName, saida.errorString()));
        if (saida.write(bytes) != bytes.size() || !saida.flush())
            throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(FileName, saida.errorString()));
        return;
    }
    // m_documento holds what this object last wrote. The file is read again when the name changed,
    // the file is gone, or its size differs from that copy, for example after another program
    // wrote to it.
    if (m_documentoArquivo != FileName || !destino.exists() || destino.size() != m_documento.size()) {
        m_documento.clear();
        m_documentoArquivo = FileName;
        if (destino.exists()) {
            QFile atual(FileName);
            if (!atual.open(QIODevice::ReadOnly))
                throw EKxError(
                    QStringLiteral("-Não foi possível abrir o arquivo %1: %2").arg(FileName, atual.errorString()));
            m_documento = atual.readAll();
        }
    }
    const QByteArray documento = m_documento + bytes;
    // The temporary file is a hidden name in the target's own folder, such as ".out.txt.AbC123",
    // so the rename stays within one file system.
    QTemporaryFile temporario(destino.absoluteDir().filePath(QStringLiteral(".") + destino.fileName() +
                                                             QStringLiteral(".XXXXXX")));
    if (!temporario.open())
        throw EKxError(
            QStringLiteral("-Não foi possível abrir o arquivo %1: %2").arg(FileName, temporario.errorString()));
    if (temporario.write(documento) != documento.size() || !temporario.flush())
        throw EKxError(
            QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(FileName, temporario.errorString()));
    // Readable as a file the program made in place would be.
    temporario.setPermissions(destino.exists() ? QFile::permissions(FileName)
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
    temporario.close();
    // Only after the rename does the file show the new pages; on failure the temporary file is
    // still auto-removed when it goes out of scope.
    if (std::rename(QFile::encodeName(temporario.fileName()).constData(), QFile::encodeName(FileName).constData()) != 0)
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2")
                           .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    // After the rename the temporary name is gone, so auto-remove is turned off to leave the
    // renamed file alone.
    temporario.setAutoRemove(false);
    // The copy is updated only after success, so a failed print leaves it matching the file.
    m_documento = documento;
}

namespace KxPrinterTextImpl {

TKxPrinterText::TSelecaoImpressoraHook& SelecaoHook()
{
    // Shared by every printer object; empty until SetSelecaoImpressoraHook installs one.
    static TKxPrinterText::TSelecaoImpressoraHook hook;
    return hook;
}

} // namespace KxPrinterTextImpl

void TKxPrinterText::SetSelecaoImpressoraHook(const TSelecaoImpressoraHook& hook)
{
    KxPrinterTextImpl::SelecaoHook() = hook;
}

bool TKxPrinterText::SelecionaImpressora(const QString& caption)
{
    const TSelecaoImpressoraHook& hook = KxPrinterTextImpl::SelecaoHook();
    if (!hook)
        throw EKxError(QStringLiteral("-A escolha de impressora não está disponível nesta instalação."));
    QString printer = GetDefaultPrinterName();
    int kind = 0;
    // The hook starts from the default printer name and kind 0, and may change both; false means
    // the user gave up, leaving type and printer as they were.
    if (!hook(caption, printer, kind))
        return false;
    // Kind 1 is HP, kind 2 generic, any other value Epson.
    m_tipo = kind == 1 ? tiHP : kind == 2 ? tiGenerica : tiEpson;
    Local = printer;
    // "Impressora Local" is the workstation's own port: it stays a name the
    // raw output resolves to the configured device.
    if (Local != TRawPrinter::ImpressoraLocal)
        SetDefaultPrinter(Local);
    return true;
}

QString KxArquivoPreviewTemporario(const QString& prefixo)
{
    QTemporaryFile arquivo(QDir::temp().filePath(prefixo + QStringLiteral("-XXXXXX.txt")));
    // Kept after the object goes out of scope; only the path is returned.
    arquivo.setAutoRemove(false);
    if (!arquivo.open())
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo do preview."));
    return arquivo.fileName();
}
