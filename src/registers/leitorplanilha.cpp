/*
 * Reads a spreadsheet file into rows of cell texts, either from an .xlsx zip or from CSV text. For
 * .xlsx, LeDiretorio indexes and checks the zip's central directory. TParteInflada then serves one
 * part at a time as a read-only QIODevice, and every part of one workbook draws on a single shared
 * byte budget. LeParte runs a QXmlStreamReader over that device. PrimeiraPlanilha locates the
 * sheet through workbook.xml and its rels, the shared strings are read next, and only then the
 * sheet's cells. CSV lines reach the same TColetor, and the constructor moves its sparse rows into
 * TLeitorPlanilha, whose accessors map 1-based row and column numbers onto them.
 */
#include "leitorplanilha.h"

#include "kxexception.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cmath>

#include <zlib.h>

namespace {

// Groups digits the Brazilian way, so 100000 becomes "100.000" in messages.
QString Inteiro(qint64 numero)
{
    // Static, so the locale is built once and shared by every call.
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil.toString(numero);
}

// Never returns. The message starts with "-" like the program's other refusals and ends with "."
// alone or with ": reason.".
[[noreturn]] void Invalido(const QString& motivo = QString())
{
    throw EKxError(QStringLiteral("-Arquivo de planilha inválido") +
                   (motivo.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + motivo + QLatin1Char('.')));
}

// --- a small zip reader: the parts of an .xlsx file

quint32 Le32(const QByteArray& dados, qint64 pos)
{
    // Every read is bounds-checked, so an offset taken from the file throws instead of reading
    // past the buffer.
    if (pos < 0 || pos + 4 > dados.size())
        Invalido();
    const auto* p = reinterpret_cast<const uchar*>(dados.constData() + pos);
    // Little-endian, as zip stores it: bytes 50 4B 05 06 give 0x06054b50.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 Le16(const QByteArray& dados, qint64 pos)
{
    if (pos < 0 || pos + 2 > dados.size())
        Invalido();
    const auto* p = reinterpret_cast<const uchar*>(dados.constData() + pos);
    return quint16(p[0] | (p[1] << 8));
}

// A file larger than this is no sheet an import reads.
constexpr qint64 kMaxArquivo = 64 * 1024 * 1024;

// One part of the zip, where its bytes lie and what its directory claims.
struct TEntrada {
    // The compression method from the central directory; TParteInflada accepts only 0 (stored) and
    // 8 (deflate).
    int Metodo = 0;
    quint32 Crc = 0;
    qint64 Cabecalho = 0;  // its local header
    qint64 Dados = 0;      // its first compressed byte
    // The compressed byte count, at most 2^32-1 since it comes from a 32-bit field.
    qint64 Compactado = 0;
    qint64 Tamanho = 0;    // inflated, as declared
};

// The parts of a zip archive by name, read from its central directory and
// checked, nothing inflated yet. Parts that share bytes are refused: a few
// kilobytes named a hundred times would inflate a hundred times over.
QHash<QString, TEntrada> LeDiretorio(const QByteArray& dados)
{
    qint64 fim = -1;
    // The end-of-central-directory record is 22 bytes and may be followed by a comment of up to
    // 65535 bytes, so the scan runs backwards over that window only. A file shorter than 22 bytes
    // never enters the loop and is refused.
    for (qint64 pos = dados.size() - 22; pos >= 0 && pos >= dados.size() - 22 - 65535; --pos) {
        if (Le32(dados, pos) == 0x06054b50u) {
            fim = pos;
            break;
        }
    }
    if (fim < 0)
        Invalido();
    // The total entry count (offset 10) and the central directory's start (offset 16) come from
    // the end record.
    const int quantas = Le16(dados, fim + 10);
    qint64 pos = Le32(dados, fim + 16);
    QHash<QString, TEntrada> entradas;
    QVector<TEntrada> porPosicao;
    for (int i = 0; i < quantas; ++i) {
        // Each record must start with the central-directory signature, or the count or offset was
        // false.
        if (Le32(dados, pos) != 0x02014b50u)
            Invalido();
        TEntrada entrada;
        // General-purpose flags; bit 0 marks an encrypted part.
        const int sinais = Le16(dados, pos + 8);
        entrada.Metodo = Le16(dados, pos + 10);
        entrada.Crc = Le32(dados, pos + 16);
        entrada.Compactado = Le32(dados, pos + 20);
        entrada.Tamanho = Le32(dados, pos + 24);
        const int nome = Le16(dados, pos + 28);
        const int extra = Le16(dados, pos + 30);
        const int comentario = Le16(dados, pos + 32);
        entrada.Cabecalho = Le32(dados, pos + 42);
        // The name must lie inside the file before it is copied out.
        if (pos + 46 + nome > dados.size())
            Invalido();
        const QString nomeArquivo = QString::fromUtf8(dados.mid(pos + 46, nome));
        // Moves to the next record: 46 fixed bytes plus the three variable lengths.
        pos += 46 + nome + extra + comentario;
        if (sinais & 1)
            Invalido(QStringLiteral("a parte %1 está criptografada").arg(nomeArquivo));
        // The local header the directory points to must carry its own signature.
        if (Le32(dados, entrada.Cabecalho) != 0x04034b50u)
            Invalido();
        // Data begins after the 30-byte local header and the local name and extra fields, whose
        // lengths can differ from the directory's copies.
        entrada.Dados = entrada.Cabecalho + 30 + Le16(dados, entrada.Cabecalho + 26) + Le16(dados, entrada.Cabecalho + 28);
        // Both terms are below 2^33, so the qint64 sum cannot overflow.
        if (entrada.Dados + entrada.Compactado > dados.size())
            Invalido();
        // A name seen twice is refused, since QHash would otherwise keep only one of them.
        if (entradas.contains(nomeArquivo))
            Invalido(QStringLiteral("a parte %1 aparece mais de uma vez").arg(nomeArquivo));
        entradas.insert(nomeArquivo, entrada);
        porPosicao << entrada;
    }
    // Once sorted by header offset, checking each neighbour pair proves that no two parts overlap.
    std::sort(porPosicao.begin(), porPosicao.end(),
              [](const TEntrada& a, const TEntrada& b) { return a.Cabecalho < b.Cabecalho; });
    // For example, a part with header 0, data at 40 and 100 compressed bytes ends at 140, so the
    // next header must be at 140 or beyond.
    for (int i = 1; i < porPosicao.size(); ++i)
        if (porPosicao[i].Cabecalho < porPosicao[i - 1].Dados + porPosicao[i - 1].Compactado)
            Invalido(QStringLiteral("partes do arquivo compactado ocupam os mesmos bytes"));
    return entradas;
}

// One part read as the XML reader asks for it: inflated a block at a time,
// never whole, every byte counted against what the workbook may still
// inflate. A fault is kept, not thrown through the reader, and raised by
// Verifica once the reader stops.
class TParteInflada final : public QIODevice {
public:
    // Keeps references to zip and restante, so both must outlive the part.
    TParteInflada(const QByteArray& zip, const TEntrada& entrada, qint64& restante)
        : m_zip(zip), m_entrada(entrada), m_restante(restante)
    {
        if (entrada.Metodo != 0 && entrada.Metodo != 8)
            Invalido(QStringLiteral("método de compactação %1 não suportado").arg(entrada.Metodo));
        // A declared size past the limit is refused before anything is inflated.
        if (entrada.Tamanho > restante)
            GrandeDemais();
        // Negative window bits select raw deflate with no zlib header, which is how zip stores a
        // part.
        if (entrada.Metodo == 8) {
            if (inflateInit2(&m_z, -MAX_WBITS) != Z_OK)
                Invalido();
            m_iniciado = true;
            // zlib's next_in is not const, but inflate only reads through it.
            m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + entrada.Dados));
            // Compactado fits in 32 bits, so the cast to uInt loses nothing.
            m_z.avail_in = uInt(entrada.Compactado);
        } else if (entrada.Compactado != entrada.Tamanho) {
            Invalido();
        }
        // The CRC of no bytes, the starting value for the running CRC.
        m_crc = crc32(0, nullptr, 0);
        open(QIODevice::ReadOnly);
    }
    // inflateEnd runs only after a successful inflateInit2.
    ~TParteInflada() override
    {
        if (m_iniciado)
            inflateEnd(&m_z);
    }

    // No seeking: QXmlStreamReader only reads forward.
    bool isSequential() const override { return true; }

    // With the 64 MiB limit, the message names 64 MB.
    [[noreturn]] static void GrandeDemais()
    {
        throw EKxError(QStringLiteral("-A planilha passa de %1 MB descompactada, o limite do programa: ela não "
                                      "foi lida.")
                           .arg(TLeitorPlanilha::MaximoDescompactado / (1024 * 1024)));
    }

    // Raises the fault that stopped the reading, if any.
    void Verifica() const
    {
        if (m_falha == Excesso)
            GrandeDemais();
        if (m_falha == Corrompida)
            Invalido();
    }

protected:
    // After a fault it keeps returning -1, so the reader stops for good. It returns 0 only at the
    // end of the part.
    qint64 readData(char* destino, qint64 maximo) override
    {
        if (m_falha != Nenhuma || m_fim || maximo <= 0)
            return m_falha != Nenhuma ? -1 : 0;
        qint64 escritos = 0;
        if (m_entrada.Metodo == 0) {
            // A stored part copies at most what remains of its declared size.
            escritos = std::min(maximo, m_entrada.Tamanho - m_lidos);
            memcpy(destino, m_zip.constData() + m_entrada.Dados + m_lidos, size_t(escritos));
            m_fim = m_lidos + escritos == m_entrada.Tamanho;
        } else {
            m_z.next_out = reinterpret_cast<Bytef*>(destino);
            // Each call inflates at most 1 MiB, which also keeps the count within uInt.
            m_z.avail_out = uInt(std::min<qint64>(maximo, 1 << 20));
            // Inflates until some output comes: an empty answer would read as the end.
            while (m_z.avail_out == uInt(std::min<qint64>(maximo, 1 << 20))) {
                const int rc = inflate(&m_z, Z_NO_FLUSH);
                if (rc == Z_STREAM_END) {
                    m_fim = true;
                    break;
                }
                // Any other return code, or input that runs out while output space is left, means
                // a truncated or damaged stream.
                if (rc != Z_OK || (m_z.avail_in == 0 && m_z.avail_out != 0))
                    return Falha(Corrompida);
            }
            // Bytes produced are the cap minus the space deflate left unused.
            escritos = std::min<qint64>(maximo, 1 << 20) - m_z.avail_out;
        }
        m_lidos += escritos;
        // The shared budget falls by every byte of every part. For example, after 60 MiB of shared
        // strings, a sheet has only 4 MiB left.
        m_restante -= escritos;
        if (m_restante < 0)
            return Falha(Excesso);
        // More than the directory declared is a lie about the part.
        if (m_lidos > m_entrada.Tamanho)
            return Falha(Corrompida);
        // The CRC is carried across blocks in order, so it covers the whole part once the end is
        // reached.
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(destino), uInt(escritos));
        // At the end, both the byte count and the CRC must match the directory.
        if (m_fim && (m_lidos != m_entrada.Tamanho || m_crc != m_entrada.Crc))
            return Falha(Corrompida);
        return escritos;
    }
    // The device is opened read-only and refuses writes.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    enum TFalha { Nenhuma, Excesso, Corrompida };

    // Records the fault and returns -1 for readData to pass on.
    qint64 Falha(TFalha falha)
    {
        m_falha = falha;
        return -1;
    }

    const QByteArray& m_zip;
    const TEntrada m_entrada;
    // The budget is shared by reference with every other part of the same workbook.
    qint64& m_restante;
    // Zero-initialised so zalloc, zfree and opaque are null, which zlib requires before
    // inflateInit2.
    z_stream m_z{};
    bool m_iniciado = false;
    bool m_fim = false;
    TFalha m_falha = Nenhuma;
    // Bytes delivered so far, checked against the declared size.
    qint64 m_lidos = 0;
    uLong m_crc = 0;
};

// Reads a part of the zip with an XML reader; `ler` walks it, and may stop early.
template <typename Leitura>
void LeParte(const QByteArray& zip, const TEntrada& entrada, qint64& restante, Leitura&& ler)
{
    // The device must outlive the reader that reads through it.
    TParteInflada parte(zip, entrada, restante);
    QXmlStreamReader leitor(&parte);
    ler(leitor);
    // Verifica runs before the XML error check, so an over-budget or corrupt part gives its own
    // message rather than the generic one its -1 read caused.
    parte.Verifica();
    if (leitor.hasError())
        Invalido();
}

// "AB12" -> 27 (0-based column 27); a reference past every column a sheet
// may have stops counting there.
int ColunaDaReferencia(QStringView referencia)
{
    // The letters are read as bijective base 26 until the first non-letter: "AB12" gives 1, then
    // 1*26+2 = 28, then 27. A reference that starts with a digit gives -1.
    int coluna = 0;
    for (const QChar c : referencia) {
        if (!c.isLetter() || c.unicode() > 127)
            break;
        // The 1<<20 cap keeps long letter runs from overflowing int; such a column is refused
        // later as too far out.
        coluna = std::min(coluna * 26 + (c.toUpper().unicode() - 'A' + 1), 1 << 20);
    }
    return coluna - 1;
}

// 0 -> "A", 255 -> "IV", 16383 -> "XFD".
QString NomeDaColuna(int coluna)
{
    QString nome;
    // Bijective base 26, last letter first: 27 gives n=28, so 'B', then n=1 gives 'A', making
    // "AB".
    for (int n = coluna + 1; n > 0; n = (n - 1) / 26)
        nome.prepend(QChar('A' + (n - 1) % 26));
    return nome;
}

// The rows as they are read, under the program's limits: only the rows the
// file holds are kept, each cell placed by its row and column (0-based).
class TColetor {
public:
    // A row the file opens, even with nothing in it; one past the last
    // row read is left out until a value shows in it.
    void Linha(int linha)
    {
        // operator[] inserts an empty row, so a row the file opens counts even with no cells.
        if (linha < TLeitorPlanilha::MaximoLinhas)
            m_linhas[linha];
    }

    void Celula(int linha, int coluna, const QString& valor, bool numerica)
    {
        // Negative positions are ignored.
        if (linha < 0 || coluna < 0)
            return;
        if (linha >= TLeitorPlanilha::MaximoLinhas || coluna >= TLeitorPlanilha::MaximoColunas) {
            // An empty cell out there is formatting, never data.
            if (valor.isEmpty())
                return;
            if (linha >= TLeitorPlanilha::MaximoLinhas)
                throw EKxError(QStringLiteral("-A planilha tem dados na linha %1: o programa lê planilhas de até %2 "
                                              "linhas.")
                                   .arg(Inteiro(qint64(linha) + 1), Inteiro(TLeitorPlanilha::MaximoLinhas)));
            throw EKxError(QStringLiteral("-A planilha tem dados na coluna %1 (coluna %2): o programa lê planilhas de "
                                          "até %3 colunas (até a coluna %4).")
                               .arg(NomeDaColuna(coluna), Inteiro(qint64(coluna) + 1),
                                    Inteiro(TLeitorPlanilha::MaximoColunas),
                                    NomeDaColuna(TLeitorPlanilha::MaximoColunas - 1)));
        }
        // Creates the row if Linha never saw it.
        QStringList& celulas = m_linhas[linha];
        if (celulas.size() <= coluna) {
            // Padding cells count too: a value in column 200 of a new row adds 201 to the total.
            m_celulas += coluna + 1 - celulas.size();
            if (m_celulas > TLeitorPlanilha::MaximoCelulas)
                throw EKxError(QStringLiteral("-A planilha tem células demais: o programa lê até %1 células, cada "
                                              "linha contada até a sua última coluna.")
                                   .arg(Inteiro(TLeitorPlanilha::MaximoCelulas)));
            celulas.reserve(coluna + 1);
            while (celulas.size() <= coluna)
                celulas << QString();
        }
        celulas[coluna] = valor;
        // The key packs the row above bit 16 and the column below it; columns stay under 256 here.
        // Row 2, column 3 gives 131075.
        if (numerica && !valor.isEmpty())
            m_numericas.insert((qint64(linha) << 16) | coluna);
    }

    // Hands the rows over in order, each with its number in the sheet (from 1).
    void Entrega(QVector<QStringList>& linhas, QVector<int>& numeros, QSet<qint64>& numericas)
    {
        // QMap walks its keys in ascending order, so numeros comes out strictly increasing, which
        // the lower_bound in Linha relies on.
        linhas.reserve(m_linhas.size());
        numeros.reserve(m_linhas.size());
        for (auto it = m_linhas.begin(); it != m_linhas.end(); ++it) {
            numeros << it.key() + 1;
            linhas << std::move(it.value());
        }
        m_linhas.clear();
        numericas = std::move(m_numericas);
    }

private:
    QMap<int, QStringList> m_linhas;
    QSet<qint64> m_numericas;
    qint64 m_celulas = 0;
};

// Each si element's t runs, rich-text pieces included, are joined into one string. Its position in
// the list is the index that cells of type "s" refer to.
QStringList TextosCompartilhados(QXmlStreamReader& leitor)
{
    QStringList textos;
    QString atual;
    bool dentro = false;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement() && leitor.name() == QLatin1String("si")) {
            dentro = true;
            atual.clear();
        } else if (leitor.isStartElement() && leitor.name() == QLatin1String("t") && dentro) {
            // readElementText consumes everything up to the matching </t>.
            atual += leitor.readElementText();
        } else if (leitor.isEndElement() && leitor.name() == QLatin1String("si")) {
            dentro = false;
            if (textos.size() == TLeitorPlanilha::MaximoCelulas)
                throw EKxError(QStringLiteral("-A planilha tem textos demais: o programa lê até %1.")
                                   .arg(Inteiro(TLeitorPlanilha::MaximoCelulas)));
            textos << atual;
        }
    }
    return textos;
}

// Returns the path of the part for the first sheet element carrying an attribute named id. If the
// workbook or its relationships do not resolve to an existing part, it falls back to sheet1.xml.
// Both parts read here count against the budget.
QString PrimeiraPlanilha(const QByteArray& zip, const QHash<QString, TEntrada>& entradas, qint64& restante)
{
    QString id;
    const auto workbook = entradas.constFind(QStringLiteral("xl/workbook.xml"));
    if (workbook != entradas.cend())
        LeParte(zip, *workbook, restante, [&id](QXmlStreamReader& leitor) {
            // Stops at the first sheet element with an id; the attribute is matched by local name,
            // so a prefixed r:id matches.
            while (!leitor.atEnd() && id.isEmpty()) {
                leitor.readNext();
                if (leitor.isStartElement() && leitor.name() == QLatin1String("sheet"))
                    for (const QXmlStreamAttribute& a : leitor.attributes())
                        if (a.name() == QLatin1String("id"))
                            id = a.value().toString();
            }
        });
    QString planilha;
    const auto rels = entradas.constFind(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!id.isEmpty() && rels != entradas.cend())
        LeParte(zip, *rels, restante, [&](QXmlStreamReader& leitor) {
            while (!leitor.atEnd() && planilha.isEmpty()) {
                leitor.readNext();
                if (leitor.isStartElement() && leitor.name() == QLatin1String("Relationship")
                    && leitor.attributes().value(QLatin1String("Id")) == id) {
                    QString alvo = leitor.attributes().value(QLatin1String("Target")).toString();
                    // Targets are relative to xl/ unless absolute: "worksheets/sheet1.xml" becomes
                    // "xl/worksheets/sheet1.xml", and "/xl/x.xml" becomes "xl/x.xml".
                    alvo = alvo.startsWith(QLatin1Char('/')) ? alvo.mid(1) : QStringLiteral("xl/") + alvo;
                    // A target with no part of that name is skipped.
                    if (entradas.contains(alvo))
                        planilha = alvo;
                }
            }
        });
    return planilha.isEmpty() ? QStringLiteral("xl/worksheets/sheet1.xml") : planilha;
}

void LeXlsx(const QByteArray& dados, TColetor& coletor)
{
    const QHash<QString, TEntrada> entradas = LeDiretorio(dados);
    // One budget for all parts of this workbook.
    qint64 restante = TLeitorPlanilha::MaximoDescompactado;
    const QString planilha = PrimeiraPlanilha(dados, entradas, restante);
    const auto folha = entradas.constFind(planilha);
    if (folha == entradas.cend())
        throw EKxError(QStringLiteral("-A planilha não tem nenhuma folha."));
    QStringList compartilhados;
    const auto textos = entradas.constFind(QStringLiteral("xl/sharedStrings.xml"));
    // Shared strings must be read before the sheet, because cells refer to them by index.
    if (textos != entradas.cend())
        LeParte(dados, *textos, restante,
                [&compartilhados](QXmlStreamReader& leitor) { compartilhados = TextosCompartilhados(leitor); });
    LeParte(dados, *folha, restante, [&](QXmlStreamReader& leitor) {
        // Stays -1 until the first row element, so cells outside a row are ignored.
        int linha = -1;
        int proximaLinha = 0;
        int proximaColuna = 0;
        while (!leitor.atEnd()) {
            leitor.readNext();
            if (!leitor.isStartElement())
                continue;
            if (leitor.name() == QLatin1String("row")) {
                bool ok = false;
                const qint64 r = leitor.attributes().value(QLatin1String("r")).toLongLong(&ok);
                // r is 1-based. A missing or bad r takes the row after the previous one: r="3"
                // followed by a row without r gives 0-based rows 2 and 3.
                linha = ok && r > 0 ? int(std::min<qint64>(r, INT_MAX - 1)) - 1 : proximaLinha;
                proximaLinha = linha + 1;
                proximaColuna = 0;
                coletor.Linha(linha);
            } else if (leitor.name() == QLatin1String("c") && linha >= 0) {
                const QString tipo = leitor.attributes().value(QLatin1String("t")).toString();
                const QStringView referencia = leitor.attributes().value(QLatin1String("r"));
                // A cell without a usable reference takes the column after the previous cell in
                // its row.
                int coluna = referencia.isEmpty() ? proximaColuna : ColunaDaReferencia(referencia);
                if (coluna < 0)
                    coluna = proximaColuna;
                proximaColuna = coluna + 1;
                QString valor;
                // Gathers the text of every v or t inside the cell, which covers plain values and
                // inline strings, until </c>.
                while (!(leitor.isEndElement() && leitor.name() == QLatin1String("c")) && !leitor.atEnd()) {
                    leitor.readNext();
                    if (leitor.isStartElement()
                        && (leitor.name() == QLatin1String("v") || leitor.name() == QLatin1String("t")))
                        valor += leitor.readElementText();
                }
                if (tipo == QLatin1String("s")) {
                    bool ok = false;
                    const int indice = valor.toInt(&ok);
                    // An index that is not a number or is out of range gives an empty text,
                    // through value().
                    valor = ok ? compartilhados.value(indice) : QString();
                }
                // Only a missing type or "n" marks a number; shared strings, booleans and formula
                // strings count as text.
                coletor.Celula(linha, coluna, valor, tipo.isEmpty() || tipo == QLatin1String("n"));
            }
        }
    });
}

// The cells of one line of text, each handed to `celula` with its column.
template <typename Celula>
void LinhaCsv(QStringView linha, QChar separador, Celula&& celula)
{
    // Quotes switch a mode in which separators are plain text, and a doubled quote stands for one
    // quote: a;"b;""c""" gives "a" and b;"c".
    QString atual;
    int coluna = 0;
    bool aspas = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha.at(i);
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < linha.size() && linha.at(i + 1) == QLatin1Char('"')) {
                    atual += c;
                    ++i;
                } else
                    aspas = false;
            } else
                atual += c;
        } else if (c == QLatin1Char('"'))
            aspas = true;
        else if (c == separador) {
            celula(coluna++, atual);
            atual.clear();
        } else
            atual += c;
    }
    // The last cell is always handed over, so a trailing separator yields an empty final cell.
    celula(coluna, atual);
}

void LeCsv(const QByteArray& dados, TColetor& coletor)
{
    // UTF-8 is tried first; if decoding left replacement characters, the bytes are read again as
    // Latin-1.
    QString texto = QString::fromUtf8(dados);
    if (texto.contains(QChar::ReplacementCharacter))
        texto = QString::fromLatin1(dados);
    QStringView resto(texto);
    // A leading byte-order mark is dropped.
    if (resto.startsWith(QChar(0xFEFF)))
        resto = resto.mid(1);
    // Line by line, never split whole: a file of line breaks is millions of rows.
    // Empty lines are no rows; those before a row keep its number.
    for (int numero = 0; !resto.isEmpty(); ++numero) {
        // numero counts every line, blank ones too, so each row keeps its line number in the file.
        qsizetype fim = 0;
        while (fim < resto.size() && resto.at(fim) != QLatin1Char('\n') && resto.at(fim) != QLatin1Char('\r'))
            ++fim;
        const QStringView linha = resto.left(fim);
        // A "\r\n" pair is consumed as one break, and a lone "\r" or "\n" as one.
        if (fim < resto.size())
            fim += resto.at(fim) == QLatin1Char('\r') && fim + 1 < resto.size() && resto.at(fim + 1) == QLatin1Char('\n')
                       ? 2
                       : 1;
        resto = resto.mid(fim);
        if (linha.trimmed().isEmpty())
            continue;
        coletor.Linha(numero);
        // The separator is chosen per line: any ';' in it, even inside quotes, makes ';' the
        // separator.
        const QChar separador = linha.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
        // CSV cells are never marked numeric, so Numero and Data treat them as text.
        LinhaCsv(linha, separador,
                 [&](int coluna, const QString& valor) { coletor.Celula(numero, coluna, valor, false); });
    }
}

}  // namespace

TLeitorPlanilha::TLeitorPlanilha(const QString& arquivo, bool comLinhasVazias)
    : m_comLinhasVazias(comLinhasVazias)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo ") + arquivo);
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxArquivo)
        throw EKxError(QStringLiteral("-Arquivo de planilha grande demais."));
    const QByteArray dados = file.readAll();
    const QString extensao = QFileInfo(arquivo).suffix().toLower();
    // The compound-document signature of the old binary workbooks.
    if (extensao == QLatin1String("xls") || dados.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        throw EKxError(QStringLiteral("-Planilhas no formato antigo .xls não são lidas: "
                                      "salve o arquivo como .xlsx e importe novamente."));
    TColetor coletor;
    // The extension decides first. Otherwise a zip signature at the start sends the file to the
    // .xlsx reader.
    if (extensao == QLatin1String("csv") || extensao == QLatin1String("txt"))
        LeCsv(dados, coletor);
    else if (extensao == QLatin1String("xlsx") || dados.startsWith("PK\x03\x04"))
        LeXlsx(dados, coletor);
    else
        throw EKxError(QStringLiteral("-Formato de planilha não suportado: use .xlsx ou .csv."));
    // The collector's rows become this object's rows, in sheet order.
    coletor.Entrega(m_linhas, m_numeros, m_numericas);
}

const QVector<QStringList>& TLeitorPlanilha::Linhas() const
{
    // Without empty rows, index i holds the i-th row the file has.
    if (!m_comLinhasVazias)
        return m_linhas;
    // Built once and cached in the mutable m_densas. For example, numeros {2,5} gives 5 rows, with
    // indices 1 and 4 filled and the others empty.
    if (!m_densas) {
        QVector<QStringList> densas(QuantidadeLinhas());
        for (int i = 0; i < m_linhas.size(); ++i)
            densas[m_numeros[i] - 1] = m_linhas[i];
        m_densas = std::move(densas);
    }
    return *m_densas;
}

int TLeitorPlanilha::QuantidadeLinhas() const
{
    if (!m_comLinhasVazias)
        return int(m_linhas.size());
    // With empty rows kept, the count is the last row number held, such as 5 above.
    return m_numeros.isEmpty() ? 0 : m_numeros.constLast();
}

const QStringList* TLeitorPlanilha::Linha(int linha) const
{
    // In compact mode the caller's row number is a position among the held rows.
    if (!m_comLinhasVazias)
        return linha >= 1 && linha <= m_linhas.size() ? &m_linhas[linha - 1] : nullptr;
    // A binary search over the ascending row numbers; a number not held gives nullptr.
    const auto it = std::lower_bound(m_numeros.cbegin(), m_numeros.cend(), linha);
    return it != m_numeros.cend() && *it == linha ? &m_linhas[it - m_numeros.cbegin()] : nullptr;
}

QString TLeitorPlanilha::Texto(int linha, int coluna) const
{
    const QStringList* celulas = Linha(linha);
    // value() gives an empty string for a column below 1 or past the row's end.
    return celulas ? celulas->value(coluna - 1).trimmed() : QString();
}

bool TLeitorPlanilha::Numerica(int linha, int coluna) const
{
    // The set is keyed by sheet row, so in compact mode the position is first turned into the
    // sheet row number.
    if (!m_comLinhasVazias) {
        if (linha < 1 || linha > m_numeros.size())
            return false;
        linha = m_numeros[linha - 1];
    }
    // Packs the key the same way TColetor::Celula does.
    return m_numericas.contains((qint64(linha - 1) << 16) | (coluna - 1));
}

void TLeitorPlanilha::Recusa(int linha, int coluna, const QString& oQue) const
{
    // The message names the caller's row and column and quotes the cell's trimmed text.
    throw EKxError(QStringLiteral("-Linha %1, coluna %2 da planilha: \"%3\" não é %4.")
                       .arg(linha)
                       .arg(coluna)
                       .arg(Texto(linha, coluna), oQue));
}

TKxDecimal TLeitorPlanilha::Numero(int linha, int coluna) const
{
    const QString texto = Texto(linha, coluna);
    // An empty cell gives a default TKxDecimal.
    if (texto.isEmpty())
        return TKxDecimal();
    if (Numerica(linha, coluna)) {
        // Stored by the spreadsheet with a dot, or in scientific notation.
        TKxDecimal valor;
        if (!texto.contains(QLatin1Char('e'), Qt::CaseInsensitive) && !texto.contains(QLatin1Char(','))
            && TKxDecimal::TryParse(texto, &valor) && texto.count(QLatin1Char('.')) <= 1)
            return valor;
        bool ok = false;
        const double d = texto.toDouble(&ok);
        if (ok && std::isfinite(d))
            return TKxDecimal::FromDouble(d, 10);
        Recusa(linha, coluna, QStringLiteral("um número"));
    }
    // Text cells, CSV cells included, must be accepted by TryParse.
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(texto, &valor))
        Recusa(linha, coluna, QStringLiteral("um número"));
    return valor;
}

QDate TLeitorPlanilha::Data(int linha, int coluna) const
{
    const QString texto = Texto(linha, coluna);
    if (texto.isEmpty())
        return QDate();
    bool ok = false;
    const double serial = texto.toDouble(&ok);
    // Only a numeric cell within the serial range is taken as a day count. floor drops the time of
    // day, so 45000.75 counts as 45000 days.
    if (ok && Numerica(linha, coluna) && serial >= 1 && serial < 2958466)
        return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
    // Only the text before the first space is kept, so a trailing time is ignored.
    const QString dia = texto.section(QLatin1Char(' '), 0, 0);
    // "d/M/yyyy" accepts one- or two-digit day and month, with a four-digit year.
    const QDate data = QDate::fromString(dia, QStringLiteral("d/M/yyyy"));
    if (!data.isValid())
        Recusa(linha, coluna, QStringLiteral("uma data (dd/mm/aaaa)"));
    return data;
}
