/*
 * Replaces %name% merge fields in place inside a .docx or .odt package. SubstituiCampos checks the
 * suffix, opens the archive with libzip and picks the format from whichever main part exists. For
 * each part that ParteMesclada selects, it reads the bytes with LeParte, parses them with libxml2
 * and passes each paragraph's text nodes to MesclaParagrafo. A single TCampos is shared by all
 * parts, so its Feito flags and Substituidos count cover the whole document. Only changed parts
 * are serialised back, and zip_close writes once; a throw before that drops every change through
 * zip_discard.
 */
#include "mescladocumento.h"

#include "kxexception.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <QByteArray>
#include <QFileInfo>
#include <QVector>

#include <cstdlib>
#include <cstring>
#include <memory>

const QString TMesclaDocumento::MsgFormatoDoc = QString::fromUtf8(
    "-O modelo está no formato .doc, que não é aceito. Salve-o como .docx ou .odt no editor de textos e "
    "escolha-o de novo.");
const QString TMesclaDocumento::MsgFormatoDesconhecido =
    QString::fromUtf8("-O modelo deve ser um documento .docx ou .odt.");
const QString TMesclaDocumento::MsgArquivoInvalido =
    QString::fromUtf8("-O arquivo não é um documento .docx ou .odt válido: ");

namespace mescladocumento {

// WordprocessingML (ECMA-376-1, 17.3.1.22 p and 17.3.3.31 t) and the
// OpenDocument text namespace (OpenDocument 1.2 schema, 5.1.3 text:p and 5.1.2 text:h).
constexpr const char* kNsWord = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kNsOdfTexto = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

// A template is a few hundred kilobytes of XML; these bounds stop a crafted
// archive from filling the memory.
constexpr zip_uint64_t kMaxParte = 64ull * 1024 * 1024;
constexpr zip_int64_t kMaxEntradas = 20000;

enum class TFormato { Docx, Odt };

// Used as the archive's deleter: discarding instead of closing means an exception leaves the file
// on disk untouched.
struct TZipFecha {
    void operator()(zip_t* zip) const
    {
        if (zip)
            zip_discard(zip);
    }
};

// Frees a part's parsed tree when its loop turn ends, whether normally or by a throw.
struct TDocFecha {
    void operator()(xmlDoc* doc) const
    {
        if (doc)
            xmlFreeDoc(doc);
    }
};

// Compares the namespace URI, not the prefix, so a paragraph matches whatever prefix the part
// binds to that namespace; nodes with no namespace never match.
bool Nome(xmlNode* no, const char* ns, const char* local)
{
    return no && no->type == XML_ELEMENT_NODE && no->ns && no->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(no->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(no->name), local) == 0;
}

// In ODT, headings (text:h) are merge targets as well as plain paragraphs.
bool Paragrafo(xmlNode* no, TFormato formato)
{
    if (formato == TFormato::Docx)
        return Nome(no, kNsWord, "p");
    return Nome(no, kNsOdfTexto, "p") || Nome(no, kNsOdfTexto, "h");
}

// The text pieces of one paragraph, in reading order; paragraphs nested in it
// (text boxes, notes) are left to themselves.
void ColetaTextos(xmlNode* no, TFormato formato, QVector<xmlNode*>& textos)
{
    for (xmlNode* filho = no->children; filho; filho = filho->next) {
        if (filho->type == XML_TEXT_NODE || filho->type == XML_CDATA_SECTION_NODE) {
            // In WordprocessingML only w:t holds the visible text.
            if (formato == TFormato::Odt || Nome(filho->parent, kNsWord, "t"))
                textos.append(filho);
        } else if (filho->type == XML_ELEMENT_NODE && !Paragrafo(filho, formato)) {
            // Descends into runs, hyperlinks, spans and similar wrappers, which hold the text
            // pieces in document order.
            ColetaTextos(filho, formato, textos);
        }
    }
}

void ColetaParagrafos(xmlNode* no, TFormato formato, QVector<xmlNode*>& paragrafos)
{
    for (xmlNode* filho = no->children; filho; filho = filho->next) {
        if (filho->type != XML_ELEMENT_NODE)
            continue;
        if (Paragrafo(filho, formato))
            paragrafos.append(filho);
        // The walk continues inside a paragraph, so a paragraph nested in a text box gets its own
        // entry; ColetaTextos skips it, so its text is merged only once.
        ColetaParagrafos(filho, formato, paragrafos);
    }
}

QString Texto(xmlNode* no)
{
    // A text node with no content yields an empty piece, so pieces and nodes stay paired by
    // position.
    return no->content ? QString::fromUtf8(reinterpret_cast<const char*>(no->content)) : QString();
}

// Nomes and Valores are references to the caller's lists and must outlive the merge.
struct TCampos {
    const QStringList& Nomes;
    const QStringList& Valores;
    bool Todas;
    Qt::CaseSensitivity Caixa;
    QVector<bool> Feito;  // the first occurrence is replaced (one-occurrence mode)
    // Counts every single replacement, not every distinct field; SubstituiCampos returns this
    // number.
    int Substituidos = 0;
};

// Replaces the fields in one paragraph's text pieces; true when one changed.
bool MesclaParagrafo(const QVector<xmlNode*>& nos, TFormato formato, TCampos& campos)
{
    // pedacos[i] is the text of nos[i]; the write-back depends on this pairing.
    QStringList pedacos;
    for (xmlNode* no : nos)
        pedacos << Texto(no);
    bool mudou = false;
    for (int c = 0; c < campos.Nomes.size(); ++c) {
        // An empty name would search for "%%", so it is skipped.
        if (campos.Nomes.at(c).isEmpty())
            continue;
        const QString marca = QLatin1Char('%') + campos.Nomes.at(c) + QLatin1Char('%');
        // A name with no value at its index is replaced by empty text.
        const QString valor = c < campos.Valores.size() ? campos.Valores.at(c) : QString();
        int de = 0;
        // In one-occurrence mode the loop stops once this field has been replaced anywhere in the
        // document. Otherwise it runs until no further marker is found. The joined text is rebuilt
        // each pass because the previous pass changed the pieces.
        while (campos.Todas || !campos.Feito.at(c)) {
            const QString junto = pedacos.join(QString());
            const int inicio = junto.indexOf(marca, de, campos.Caixa);
            if (inicio < 0)
                break;
            const int fim = inicio + marca.size();  // one past the field
            // The piece where the field starts takes the value; the pieces it
            // runs over lose the field's characters.
            int base = 0;
            bool primeiro = true;
            for (QString& pedaco : pedacos) {
                const int a = base, b = base + pedaco.size();
                base = b;
                if (b <= inicio || a >= fim)
                    continue;
                // Example: pieces "ab%No" and "me%cd" with marker "%Nome%" give inicio 2 and fim
                // 8. Piece 0 (2 to 5 in the joined text) keeps "ab" and gets the value. Piece 1 (5
                // to 10) cuts 0 to 3 and keeps "cd".
                const int corteIni = qMax(inicio, a) - a;
                const int corteFim = qMin(fim, b) - a;
                pedaco = pedaco.left(corteIni) + (primeiro ? valor : QString()) + pedaco.mid(corteFim);
                primeiro = false;
            }
            // The next search starts after the inserted value, so a value that contains the marker
            // is not replaced again. With value "X" at inicio 2, the search resumes at 3.
            de = inicio + valor.size();
            campos.Feito[c] = true;
            ++campos.Substituidos;
            mudou = true;
        }
    }
    if (!mudou)
        return false;
    // Only nodes whose text changed are written back; untouched runs keep their exact content.
    for (int i = 0; i < nos.size(); ++i) {
        if (pedacos.at(i) == Texto(nos.at(i)))
            continue;
        const QByteArray utf8 = pedacos.at(i).toUtf8();
        // Text nodes take their content as it is: the writer escapes it.
        xmlNodeSetContent(nos.at(i), reinterpret_cast<const xmlChar*>(utf8.constData()));
        // Word drops a run's leading and trailing blanks without this.
        if (formato == TFormato::Docx && nos.at(i)->parent)
            xmlSetProp(nos.at(i)->parent, reinterpret_cast<const xmlChar*>("xml:space"),
                       reinterpret_cast<const xmlChar*>("preserve"));
    }
    return true;
}

// In docx, the body plus each header and footer part are merged. For example, "word/header1.xml"
// is selected, while "word/footnotes.xml" and "word/_rels/header1.xml.rels" are not.
bool ParteMesclada(const QString& nome, TFormato formato)
{
    if (formato == TFormato::Odt)
        return nome == QLatin1String("content.xml") || nome == QLatin1String("styles.xml");
    if (nome == QLatin1String("word/document.xml"))
        return true;
    return nome.startsWith(QLatin1String("word/")) && nome.endsWith(QLatin1String(".xml")) &&
           (nome.mid(5).startsWith(QLatin1String("header")) || nome.mid(5).startsWith(QLatin1String("footer")));
}

QByteArray LeParte(zip_t* zip, zip_uint64_t indice, const QString& arquivo, const QString& nome)
{
    zip_stat_t info;
    zip_stat_init(&info);
    // The entry's size must be known up front, because the buffer is sized from it.
    if (zip_stat_index(zip, indice, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
        throw EKxError(TMesclaDocumento::MsgArquivoInvalido + arquivo);
    if (info.size > kMaxParte)
        throw EKxError(QString::fromUtf8("-A parte %1 do documento %2 é grande demais para um modelo.")
                           .arg(nome, arquivo));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> arq(zip_fopen_index(zip, indice, 0), zip_fclose);
    if (!arq)
        throw EKxError(TMesclaDocumento::MsgArquivoInvalido + arquivo);
    QByteArray dados;
    dados.resize(qsizetype(info.size));
    zip_int64_t lidos = 0;
    // zip_fread may return fewer bytes than asked, so reading repeats until the whole size has
    // arrived; zero or an error ends with a throw.
    while (lidos < zip_int64_t(info.size)) {
        const zip_int64_t n = zip_fread(arq.get(), dados.data() + lidos, info.size - zip_uint64_t(lidos));
        if (n <= 0)
            throw EKxError(TMesclaDocumento::MsgArquivoInvalido + arquivo);
        lidos += n;
    }
    return dados;
}

} // namespace mescladocumento

// Looks only at the lowercased suffix, so "Modelo.DOCX" passes; the content is checked later by
// SubstituiCampos.
bool TMesclaDocumento::FormatoAceito(const QString& arquivo)
{
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    return sufixo == QLatin1String("docx") || sufixo == QLatin1String("odt");
}

int TMesclaDocumento::SubstituiCampos(const QString& arquivo, const QStringList& nomes, const QStringList& valores,
                                      int opcoes)
{
    using namespace mescladocumento;
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    // .doc is tested first so that it gets its own message rather than the generic one.
    if (sufixo == QLatin1String("doc"))
        throw EKxError(MsgFormatoDoc);
    if (!FormatoAceito(arquivo))
        throw EKxError(MsgFormatoDesconhecido);

    int erro = 0;
    // ZIP_CHECKCONS makes libzip run consistency checks on the archive as it opens it. The path is
    // passed in the local 8-bit encoding.
    std::unique_ptr<zip_t, TZipFecha> zip(zip_open(QFileInfo(arquivo).absoluteFilePath().toLocal8Bit().constData(),
                                                   ZIP_CHECKCONS, &erro));
    if (!zip)
        throw EKxError(MsgArquivoInvalido + arquivo);
    const zip_int64_t entradas = zip_get_num_entries(zip.get(), 0);
    // An archive with no entries is refused in the same way as one with too many.
    if (entradas <= 0 || entradas > kMaxEntradas)
        throw EKxError(MsgArquivoInvalido + arquivo);

    // The package's own main part decides its kind, whatever its name says.
    TFormato formato;
    if (zip_name_locate(zip.get(), "word/document.xml", 0) >= 0)
        formato = TFormato::Docx;
    else if (zip_name_locate(zip.get(), "content.xml", 0) >= 0)
        formato = TFormato::Odt;
    else
        throw EKxError(MsgArquivoInvalido + arquivo);

    // Bit 0 of opcoes replaces every occurrence and bit 1 makes the match case-sensitive; for
    // example, opcoes 3 means both. Feito has one flag per name.
    TCampos campos{nomes, valores, (opcoes & 1) != 0, (opcoes & 2) ? Qt::CaseSensitive : Qt::CaseInsensitive,
                   QVector<bool>(nomes.size(), false)};
    for (zip_int64_t i = 0; i < entradas; ++i) {
        // Entries whose name libzip cannot return are skipped, not refused.
        const char* bruto = zip_get_name(zip.get(), zip_uint64_t(i), 0);
        if (!bruto)
            continue;
        const QString nome = QString::fromUtf8(bruto);
        if (!ParteMesclada(nome, formato))
            continue;
        const QByteArray xml = LeParte(zip.get(), zip_uint64_t(i), arquivo, nome);
        // No network and no entity expansion: the template came from outside.
        std::unique_ptr<xmlDoc, TDocFecha> doc(
            xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING |
                                                                                     XML_PARSE_NOERROR));
        // A part that does not parse, or has no root element, aborts the whole merge, and the
        // archive is then discarded unchanged.
        if (!doc || !xmlDocGetRootElement(doc.get()))
            throw EKxError(MsgArquivoInvalido + arquivo + QStringLiteral(" (") + nome + QLatin1Char(')'));
        QVector<xmlNode*> paragrafos;
        // The walk starts at the document node, so the root element itself can be a paragraph.
        ColetaParagrafos(reinterpret_cast<xmlNode*>(doc.get()), formato, paragrafos);
        bool mudou = false;
        for (xmlNode* paragrafo : paragrafos) {
            QVector<xmlNode*> textos;
            ColetaTextos(paragrafo, formato, textos);
            // MesclaParagrafo is called before the "||", so no paragraph is skipped once an
            // earlier one has changed.
            mudou = MesclaParagrafo(textos, formato, campos) || mudou;
        }
        // Parts with no replacement are never serialised or replaced, so they stay byte for byte
        // as they were.
        if (!mudou)
            continue;
        xmlChar* saida = nullptr;
        int tamanho = 0;
        xmlDocDumpMemoryEnc(doc.get(), &saida, &tamanho, "UTF-8");
        if (!saida)
            throw EKxError(MsgArquivoInvalido + arquivo);
        // libzip frees the copy when the archive is written or discarded.
        void* copia = std::malloc(size_t(tamanho));
        if (!copia) {
            xmlFree(saida);
            throw std::bad_alloc();
        }
        std::memcpy(copia, saida, size_t(tamanho));
        xmlFree(saida);
        // The last argument 1 hands copia over to libzip, which frees it with free(); that is why
        // it was copied out of libxml2's buffer, which needs xmlFree. Only when this call fails
        // does copia remain this code's to free.
        zip_source_t* fonte = zip_source_buffer(zip.get(), copia, zip_uint64_t(tamanho), 1);
        if (!fonte) {
            std::free(copia);
            throw EKxError(MsgArquivoInvalido + arquivo);
        }
        // When the replace fails, the source was not taken over and is freed here.
        if (zip_file_replace(zip.get(), zip_uint64_t(i), fonte, ZIP_FL_ENC_UTF_8) != 0) {
            zip_source_free(fonte);
            throw EKxError(MsgArquivoInvalido + arquivo);
        }
    }
    // libzip writes a temporary file beside it and renames it over the old one.
    if (zip_close(zip.get()) != 0) {
        // The error text is read before the unique_ptr discards the handle.
        const QString causa = QString::fromUtf8(zip_strerror(zip.get()));
        throw EKxError(QString::fromUtf8("-Não foi possível gravar o documento %1: %2").arg(arquivo, causa));
    }
    // After a successful zip_close the handle is already freed, so release keeps the deleter from
    // discarding it a second time.
    zip.release();
    return campos.Substituidos;
}
