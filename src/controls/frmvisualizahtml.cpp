#include "frmvisualizahtml.h"

#include "config.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupfrm.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace frmvisualizahtml {

const QString kSecao = QStringLiteral("PaginaHtml/");

}  // namespace frmvisualizahtml

std::function<void(QTextBrowser*, const TRegistro&)> TFrmVisualizaHtml::MostraPreview =
    [](QTextBrowser* browser, const TRegistro& setup) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer, browser ? browser->window() : nullptr);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter* p) { TFrmVisualizaHtml::ImprimeDocumento(browser, p, setup); });
        preview.exec();
    };

std::function<bool(const QString&)> TFrmVisualizaHtml::AbreNavegador = [](const QString& arquivo) {
    // The file goes as an argument, never through a command line.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
};

QString& TFrmVisualizaHtml::ArquivoConfiguracao()
{
    static QString arquivo;
    return arquivo;
}

TFrmVisualizaHtml::TFrmVisualizaHtml(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmVisualizaHtml"));
    setWindowTitle(QStringLiteral("Visualização"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    auto* botoes = new QHBoxLayout;
    m_imprime = new QPushButton(QStringLiteral("&Imprimir"), this);
    m_imprime->setObjectName(QStringLiteral("btnImprimir"));
    botoes->addWidget(m_imprime);
    botoes->addStretch();
    layout->addLayout(botoes);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("WBrowser"));
    m_browser->setOpenLinks(false);
    layout->addWidget(m_browser);
    connect(m_imprime, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            PrintBrowser(m_browser);
        });
    });
}

TFrmVisualizaHtml* TFrmVisualizaHtml::Exibe(const QString& arquivo, const QString& titulo, QWidget* parent)
{
    auto* tela = new TFrmVisualizaHtml(parent);
    tela->setWindowFlag(Qt::Window);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    if (!titulo.isEmpty())
        tela->setWindowTitle(titulo);
    tela->CarregaArquivo(arquivo);
    tela->show();
    return tela;
}

void TFrmVisualizaHtml::CarregaArquivo(const QString& arquivo)
{
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
    m_browser->reload();
}

namespace frmvisualizahtml {

QString Arquivo()
{
    const QString& arquivo = TFrmVisualizaHtml::ArquivoConfiguracao();
    return arquivo.isEmpty() ? QDir(TLookUpFrm::PastaConfig()).filePath(QStringLiteral("impressao.ini")) : arquivo;
}

}  // namespace frmvisualizahtml

void TFrmVisualizaHtml::ReadPageSetup(TRegistro& setup)
{
    using namespace frmvisualizahtml;
    QSettings ini(Arquivo(), QSettings::IniFormat);
    if (!ini.contains(kSecao + QStringLiteral("header")) || !ini.contains(kSecao + QStringLiteral("footer")))
        return;
    setup.Header = ini.value(kSecao + QStringLiteral("header")).toString();
    setup.Footer = ini.value(kSecao + QStringLiteral("footer")).toString();
}

void TFrmVisualizaHtml::WritePageSetup(const TRegistro& setup)
{
    using namespace frmvisualizahtml;
    QSettings ini(Arquivo(), QSettings::IniFormat);
    ini.setValue(kSecao + QStringLiteral("header"), setup.Header);
    ini.setValue(kSecao + QStringLiteral("footer"), setup.Footer);
    ini.sync();
}

QString TFrmVisualizaHtml::TextoPagina(const QString& modelo, int pagina, int paginas)
{
    QString texto = modelo;
    texto.replace(QStringLiteral("&p"), QString::number(pagina));
    texto.replace(QStringLiteral("&P"), QString::number(paginas));
    const QStringList partes = texto.split(QStringLiteral("&b"));
    QStringList presentes;
    for (const QString& parte : partes)
        if (!parte.isEmpty())
            presentes << parte;
    return presentes.join(QStringLiteral("  "));
}

void TFrmVisualizaHtml::ImprimeDocumento(QTextBrowser* browser, QPrinter* printer, const TRegistro& setup)
{
    std::unique_ptr<QTextDocument> documento(browser->document()->clone());
    QPainter painter(printer);
    documento->documentLayout()->setPaintDevice(printer);
    const QRectF pagina = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal margem = painter.fontMetrics().height() * 2;
    const QSizeF corpo(pagina.width(), pagina.height() - 2 * margem);
    documento->setPageSize(corpo);
    const int paginas = documento->pageCount();
    for (int i = 0; i < paginas; ++i) {
        if (i > 0)
            printer->newPage();
        const QString cabecalho = TextoPagina(setup.Header, i + 1, paginas);
        const QString rodape = TextoPagina(setup.Footer, i + 1, paginas);
        painter.drawText(QRectF(0, 0, corpo.width(), margem), Qt::AlignCenter, cabecalho);
        painter.drawText(QRectF(0, margem + corpo.height(), corpo.width(), margem), Qt::AlignCenter, rodape);
        painter.save();
        painter.translate(0, margem - i * corpo.height());
        const QRectF area(0, i * corpo.height(), corpo.width(), corpo.height());
        painter.setClipRect(area);
        documento->drawContents(&painter, area);
        painter.restore();
    }
}

void TFrmVisualizaHtml::PrintBrowser(QTextBrowser* browser)
{
    TRegistro guardado;
    ReadPageSetup(guardado);
    const TRegistro impressao{QStringLiteral("&bPágina &p de &P"), QString()};
    WritePageSetup(impressao);
    try {
        const QString arquivo = browser->source().isLocalFile() ? browser->source().toLocalFile() : QString();
        if (GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1")
            && !arquivo.trimmed().isEmpty())
            AbreNavegador(arquivo);
        else
            MostraPreview(browser, impressao);
    } catch (...) {
        WritePageSetup(guardado);
        throw;
    }
    WritePageSetup(guardado);
}
