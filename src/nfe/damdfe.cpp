/*
 * Builds the printed MDF-e document (DAMDFE). The constructor parses the XML once with libxml2 and
 * copies every printed value into member strings, so later drawing never touches the XML. Desenha
 * lays out one A4 portrait page in millimetres through TPincel, adds a Code 128 barcode of the key
 * with zint and a QR code with libqrencode, and stamps a large mark when the manifest is cancelled
 * or closed. Imprime opens a painter on any paged device and calls Desenha. ExportaPdf draws into
 * a hidden temporary file next to the target and renames it over the target only when everything
 * succeeded.
 */
#include "damdfe.h"

#include "kxexception.h"

#include <QFileInfo>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <qrencode.h>
#include <zint.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace damdfe {

// libxml2 takes names as xmlChar; this cast lets plain C string literals be passed to it.
const xmlChar* X(const char* texto)
{
    return reinterpret_cast<const xmlChar*>(texto);
}

// The first element of that name below `no`, depth first.
xmlNodePtr Procura(xmlNodePtr no, const char* nome)
{
    // Pre-order search: each element is compared before its children are searched, and siblings
    // come after, so the first match in document order is returned. A null start node gives null.
    for (xmlNodePtr f = no ? no->children : nullptr; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(f->name, X(nome)))
            return f;
        if (xmlNodePtr achado = Procura(f, nome))
            return achado;
    }
    return nullptr;
}

QString Texto(xmlNodePtr no)
{
    if (!no)
        return {};
    // xmlNodeGetContent joins the text of all descendants, so an element with children returns
    // their texts run together; the copy is trimmed and the libxml buffer freed. A null node gives
    // an empty string.
    xmlChar* conteudo = xmlNodeGetContent(no);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(conteudo)).trimmed();
    xmlFree(conteudo);
    return texto;
}

QString Texto(xmlNodePtr raiz, const char* grupo, const char* nome)
{
    // The group is looked up first and the name only inside it. A missing group makes Procura
    // start from null, so the result is empty rather than a same-named element elsewhere. A null
    // group searches the whole subtree of raiz.
    return Texto(Procura(grupo ? Procura(raiz, grupo) : raiz, nome));
}

QString ChaveFormatada(const QString& chave)
{
    QStringList partes;
    // Splits into groups of four joined by blanks: 44 digits give eleven groups, and a length that
    // is not a multiple of four leaves a shorter last group.
    for (int i = 0; i < chave.size(); i += 4)
        partes << chave.mid(i, 4);
    return partes.join(QLatin1Char(' '));
}

// Millimetres to the device's pixels.
struct TPincel {
    // PorMm is device pixels per millimetre; every position and size below is given in millimetres
    // and scaled through R.
    QPainter& p;
    double PorMm;
    QRectF R(double x, double y, double l, double a) const { return QRectF(x * PorMm, y * PorMm, l * PorMm, a * PorMm); }
    void Caixa(double x, double y, double l, double a) const { p.drawRect(R(x, y, l, a)); }
    void Escreve(double x, double y, double l, double a, const QString& texto, double pontos, bool negrito = false,
                 int alinha = Qt::AlignLeft | Qt::AlignVCenter) const
    {
        QFont fonte(QStringLiteral("Helvetica"));
        fonte.setPointSizeF(pontos);
        fonte.setBold(negrito);
        p.setFont(fonte);
        // The text box is inset 1 mm on each side so that it does not touch the box lines.
        p.drawText(R(x + 1, y, l - 2, a), alinha | Qt::TextWordWrap, texto);
    }
    void Campo(double x, double y, double l, double a, const QString& rotulo, const QString& valor) const
    {
        Caixa(x, y, l, a);
        // The label takes the top 40% of the box in 6 pt and the value the lower 65% in bold 9 pt,
        // so the two areas overlap a little. For a 10 mm box: label from 0 to 4 mm, value from 3.5
        // to 10 mm.
        Escreve(x, y, l, a * 0.4, rotulo, 6, false, Qt::AlignLeft | Qt::AlignTop);
        Escreve(x, y + a * 0.35, l, a * 0.65, valor, 9, true);
    }
};

void CodigoBarras(const TPincel& pincel, const QString& chave, const QRectF& mm)
{
    // The deleter frees the zint symbol on every return path. Any encoding or rendering failure
    // returns early and leaves the area blank without raising.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> simbolo(ZBarcode_Create(), ZBarcode_Delete);
    if (!simbolo)
        return;
    simbolo->symbology = BARCODE_CODE128;
    simbolo->show_hrt = 0;
    const QByteArray dados = chave.toLatin1();
    if (ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()))
            >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(simbolo.get(), 0) >= ZINT_ERROR || !simbolo->vector || simbolo->vector->width <= 0)
        return;
    const zint_vector* vetor = simbolo->vector;
    const QRectF area = pincel.R(mm.x(), mm.y(), mm.width(), mm.height());
    // The symbol's whole vector width is stretched to the width of the area; each bar is drawn
    // across the full area height.
    const double escala = area.width() / vetor->width;
    pincel.p.save();
    pincel.p.setRenderHint(QPainter::Antialiasing, false);
    pincel.p.setPen(Qt::NoPen);
    pincel.p.setBrush(Qt::black);
    for (const zint_vector_rect* barra = vetor->rectangles; barra; barra = barra->next) {
        if (barra->colour > 0 && barra->colour != 7)
            continue;
        // Bar edges are rounded to whole pixels and each bar is at least one pixel wide, with
        // antialiasing off, so thin bars neither vanish nor blur into grey.
        const double x0 = std::round(area.x() + barra->x * escala);
        const double x1 = std::round(area.x() + (barra->x + barra->width) * escala);
        pincel.p.drawRect(QRectF(x0, area.y(), std::max(1.0, x1 - x0), area.height()));
    }
    pincel.p.restore();
}

void QrCode(const TPincel& pincel, const QString& texto, const QRectF& mm)
{
    const QByteArray dados = texto.toUtf8();
    // Version 0 lets libqrencode pick the smallest symbol that fits; error correction M, 8-bit
    // mode, case-sensitive. When encoding fails nothing is drawn.
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(QRcode_encodeString(dados.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                   QRcode_free);
    if (!qr || qr->width <= 0)
        return;
    const QRectF area = pincel.R(mm.x(), mm.y(), mm.width(), mm.height());
    // A quiet zone of four modules around the symbol.
    const double modulo = std::floor(std::min(area.width(), area.height()) / (qr->width + 8));
    // An area too small for one pixel per module draws nothing.
    if (modulo < 1)
        return;
    pincel.p.save();
    pincel.p.setPen(Qt::NoPen);
    pincel.p.setBrush(Qt::black);
    // The symbol starts four modules in from the area's corner, leaving the quiet zone blank.
    const double x0 = area.x() + 4 * modulo;
    const double y0 = area.y() + 4 * modulo;
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1)
                pincel.p.drawRect(QRectF(x0 + x * modulo, y0 + y * modulo, modulo, modulo));
    pincel.p.restore();
}

} // namespace damdfe

TDamdfe::TDamdfe(const QByteArray& xml, bool cancelado, bool encerrado)
    : m_cancelado(cancelado), m_encerrado(encerrado)
{
    using namespace damdfe;
    // NONET keeps libxml2 from fetching anything over the network, and the other flags silence its
    // messages. A parse failure gives a null document, which leads to the "not an MDF-e" refusal
    // below.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    xmlNodePtr inf = Procura(raiz, "infMDFe");
    if (!inf)
        throw EKxError(QStringLiteral("-O XML não é de um MDF-e."));
    xmlChar* id = xmlGetProp(inf, X("Id"));
    // Keeps everything after the first four characters of the Id attribute as the key. A missing
    // Id gives a null pointer, which becomes an empty key.
    m_chave = QString::fromUtf8(reinterpret_cast<const char*>(id)).mid(4);
    xmlFree(id);
    // The QR text and the protocol are searched from the root because they are looked for outside
    // infMDFe; the other fields are searched within infMDFe only.
    m_qrCode = Texto(raiz, "infMDFeSupl", "qrCodMDFe");
    m_emitente = Texto(inf, "emit", "xNome");
    m_cnpj = Texto(inf, "emit", "CNPJ");
    m_ie = Texto(inf, "emit", "IE");
    xmlNodePtr ender = Procura(inf, "enderEmit");
    // A missing enderEmit leaves every part empty, so only the separators of the pattern are
    // printed.
    m_endereco = QStringLiteral("%1, %2 - %3 - %4/%5")
                     .arg(Texto(ender, nullptr, "xLgr"), Texto(ender, nullptr, "nro"), Texto(ender, nullptr, "xBairro"),
                          Texto(ender, nullptr, "xMun"), Texto(ender, nullptr, "UF"));
    m_numero = Texto(inf, "ide", "nMDF");
    m_serie = Texto(inf, "ide", "serie");
    m_emissao = Texto(inf, "ide", "dhEmi");
    m_ufIni = Texto(inf, "ide", "UFIni");
    m_ufFim = Texto(inf, "ide", "UFFim");
    m_ambiente = Texto(inf, "ide", "tpAmb");
    m_placa = Texto(inf, "veicTracao", "placa");
    m_rntrc = Texto(inf, "infANTT", "RNTRC");
    m_condutor = Texto(inf, "condutor", "xNome");
    m_cpf = Texto(inf, "condutor", "CPF");
    m_qNFe = Texto(inf, "tot", "qNFe");
    m_qCarga = Texto(inf, "tot", "qCarga");
    m_vCarga = Texto(inf, "tot", "vCarga");
    m_obs = Texto(inf, "infAdic", "infCpl");
    m_protocolo = Texto(raiz, "protMDFe", "nProt");
    // Each child of infDoc is taken as a group whose infNFe children each add one chNFe; the order
    // of the keys is their order in the XML. Without infDoc the list stays empty.
    for (xmlNodePtr descarga = Procura(inf, "infDoc") ? Procura(inf, "infDoc")->children : nullptr; descarga;
         descarga = descarga->next)
        for (xmlNodePtr nfe = descarga->children; nfe; nfe = nfe->next)
            if (nfe->type == XML_ELEMENT_NODE && xmlStrEqual(nfe->name, X("infNFe")))
                m_chavesNFe << Texto(nfe, nullptr, "chNFe");
}

void TDamdfe::Desenha(QPainter& p, int largura, int altura, int dpi) const
{
    using namespace damdfe;
    Q_UNUSED(altura);
    // Assumes the device width is the full 210 mm of an A4 sheet: with 2480 pixels at 300 dpi,
    // PorMm is about 11.8.
    const TPincel d{p, largura / 210.0};
    Q_UNUSED(dpi);
    // The line width is 0.2 mm, but never less than one pixel, so lines stay visible on coarse
    // devices.
    p.setPen(QPen(Qt::black, std::max(1.0, d.PorMm * 0.2)));
    // 8 mm margins on both sides plus the 194 mm width fill the 210 mm of the page.
    const double m = 8;   // margin
    const double l = 194; // width
    double y = m;
    d.Caixa(m, y, l, 28);
    d.Escreve(m, y + 1, 120, 8, m_emitente, 11, true);
    d.Escreve(m, y + 9, 120, 6, QStringLiteral("CNPJ: %1   IE: %2").arg(m_cnpj, m_ie), 8);
    d.Escreve(m, y + 15, 120, 10, m_endereco, 8);
    QrCode(d, m_qrCode, QRectF(m + l - 30, y + 0.5, 29, 27));
    // Each block moves y by its height plus a 2 mm gap: 28 + 2 for the header, 24 + 2 for the
    // title block.
    y += 30;
    d.Caixa(m, y, l, 24);
    d.Escreve(m, y, l, 6,
              QStringLiteral("DAMDFE - Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais"), 10, true,
              Qt::AlignCenter);
    CodigoBarras(d, m_chave, QRectF(m + 12, y + 7, l - 24, 10));
    d.Escreve(m, y + 17, l, 6, QStringLiteral("Chave de acesso: ") + ChaveFormatada(m_chave), 9, true, Qt::AlignCenter);
    y += 26;
    // The seven widths of this row add up to 194 mm, the full width inside the margins; the next
    // two rows split the same width into four fields.
    d.Campo(m, y, 24, 10, QStringLiteral("Modelo"), QStringLiteral("58"));
    d.Campo(m + 24, y, 20, 10, QStringLiteral("Série"), m_serie);
    d.Campo(m + 44, y, 28, 10, QStringLiteral("Número"), m_numero);
    d.Campo(m + 72, y, 50, 10, QStringLiteral("Data e hora de emissão"), m_emissao);
    d.Campo(m + 122, y, 24, 10, QStringLiteral("UF Carreg."), m_ufIni);
    d.Campo(m + 146, y, 24, 10, QStringLiteral("UF Descarreg."), m_ufFim);
    d.Campo(m + 170, y, 24, 10, QStringLiteral("Modal"), QStringLiteral("Rodoviário"));
    y += 10;
    d.Campo(m, y, 48, 10, QStringLiteral("Protocolo de autorização"),
            m_protocolo.isEmpty() ? QStringLiteral("-") : m_protocolo);
    d.Campo(m + 48, y, 24, 10, QStringLiteral("Qtd. NF-e"), m_qNFe);
    d.Campo(m + 72, y, 50, 10, QStringLiteral("Peso total (KG)"), m_qCarga);
    d.Campo(m + 122, y, 72, 10, QStringLiteral("Valor total da carga"), m_vCarga);
    y += 10;
    d.Campo(m, y, 48, 10, QStringLiteral("Placa"), m_placa);
    d.Campo(m + 48, y, 24, 10, QStringLiteral("RNTRC"), m_rntrc);
    d.Campo(m + 72, y, 50, 10, QStringLiteral("CPF do condutor"), m_cpf);
    d.Campo(m + 122, y, 72, 10, QStringLiteral("Nome do condutor"), m_condutor);
    y += 12;
    d.Escreve(m, y, l, 6, QStringLiteral("Documentos fiscais vinculados"), 9, true);
    y += 6;
    for (const QString& chave : m_chavesNFe) {
        d.Escreve(m, y, l, 5, QStringLiteral("NF-e  ") + ChaveFormatada(chave), 8);
        y += 5;
        // Listing stops once y passes 260 mm; any remaining keys are not printed.
        if (y > 260)
            break;
    }
    y += 2;
    d.Campo(m, y, l, 14, QStringLiteral("Observação"), m_obs);
    // A tpAmb of "2" prints the warning line at a fixed 280 mm from the top, whatever the length
    // of the list above.
    if (m_ambiente == QLatin1String("2"))
        d.Escreve(m, 280, l, 8, QStringLiteral("SEM VALOR FISCAL - EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO"), 10, true,
                  Qt::AlignCenter);
    // Cancelled takes precedence over closed; with neither, no mark is drawn.
    const QString marca = m_cancelado ? QStringLiteral("CANCELADO") : (m_encerrado ? QStringLiteral("ENCERRADO") : QString());
    if (!marca.isEmpty()) {
        p.save();
        p.setPen(QColor(200, 0, 0));
        QFont fonte(QStringLiteral("Helvetica"));
        fonte.setPointSizeF(48);
        fonte.setBold(true);
        p.setFont(fonte);
        // The mark is drawn last, in red, centred over the page content between 130 and 160 mm.
        p.drawText(d.R(8, 130, 194, 30), Qt::AlignCenter, marca);
        p.restore();
    }
}

void TDamdfe::Imprime(QPagedPaintDevice* dispositivo) const
{
    dispositivo->setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    // begin fails when the device cannot be painted on; the refusal is raised before anything is
    // drawn.
    if (!painter.begin(dispositivo))
        throw EKxError(QStringLiteral("-Não foi possível iniciar a impressão do DAMDFE."));
    Desenha(painter, dispositivo->width(), dispositivo->height(), dispositivo->logicalDpiX());
    painter.end();
}

void TDamdfe::ExportaPdf(const QString& arquivo) const
{
    const QFileInfo destino(arquivo);
    // The hidden temporary name sits in the target's own directory, so the final rename stays
    // within one file system.
    QTemporaryFile temporario(destino.absoluteDir().filePath(QStringLiteral(".") + destino.fileName()
                                                              + QStringLiteral(".XXXXXX")));
    if (!temporario.open())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(arquivo, temporario.errorString()));
    {
        QPdfWriter pdf(&temporario);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("DAMDFE ") + m_chave);
        pdf.setCreator(QStringLiteral("Kova"));
        Imprime(&pdf);
    }
    // Anything still buffered is written before the file is closed and renamed, and a write
    // failure is reported here.
    if (!temporario.flush())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(arquivo, temporario.errorString()));
    temporario.close();
    // The temporary is widened to owner read and write plus read for group and others, so the
    // final file does not keep the temporary's own permissions.
    temporario.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
    // std::rename moves the finished file onto the target's name. On failure the exception is
    // raised while auto-remove is still on, so the temporary is deleted and the target is left
    // untouched.
    if (std::rename(QFile::encodeName(temporario.fileName()).constData(),
                    QFile::encodeName(destino.absoluteFilePath()).constData())
        != 0)
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1.").arg(arquivo));
    // After the rename the temporary's name no longer exists; turning auto-remove off stops the
    // destructor from trying to delete it.
    temporario.setAutoRemove(false);
}
