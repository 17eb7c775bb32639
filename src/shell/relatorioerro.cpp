/*
 * Builds the plain-text error report that goes to support, and the screenshot sent with it.
 * RelatorioErro puts together fixed-label lines from the caller's info, the executable's version,
 * the root volume's size and free space, and the kernel's memory figures, using the helpers in
 * relatorioerro for the locale and the parsing. The short overload fills that info from the active
 * window and the focused widget. CapturaTela and AreaDoPrograma paint the program's own top-level
 * windows into an image, and AtualizaTextoNo rewrites a tree node's trailing count.
 */
#include "relatorioerro.h"

#include "kxversion.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QStorageInfo>
#include <QWidget>

const QString KovaEmailSuporte = QStringLiteral("suporte@kova-erp.com.br");

namespace relatorioerro {

const QString Fim = QStringLiteral("\r\n");

// Brazilian Portuguese formatting for every number in the report: a comma as decimal point and,
// unless told otherwise, dots between thousands.
QLocale Brasil()
{
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Gigabytes as the report counts them: kilobytes divided by 1,000,000.
QString Gigas(qint64 bytes)
{
    // Integer division drops the remainder before scaling: 500,107,862,016 bytes become
    // 488,386,584 kilobytes and then 488.386584, printed as "488,39".
    const double gigas = double(bytes / 1024) / 1000000.0;
    QLocale locale = Brasil();
    // Without this option a large disk would print with dotted thousands, e.g. "1.000,00".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(gigas, 'f', 2);
}

// Physical memory in kilobytes from the kernel: total and available.
bool Memoria(qint64& totalKb, qint64& disponivelKb)
{
    // The file is read whole and parsed by hand; when it cannot be opened the function returns
    // false and leaves both outputs as they were.
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Starting at -1 makes a missing line fail the final check instead of keeping a value the
    // caller passed in.
    totalKb = disponivelKb = -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // simplified() collapses the column padding, so "MemTotal:   16318004 kB" splits into the
        // name, the number and "kB".
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts.at(0) == "MemTotal:")
            totalKb = parts.at(1).toLongLong();
        else if (parts.at(0) == "MemAvailable:")
            disponivelKb = parts.at(1).toLongLong();
    }
    // Both lines must be found; an available figure of zero is accepted, a total of zero is not.
    return totalKb > 0 && disponivelKb >= 0;
}

} // namespace relatorioerro

QString RelatorioErro(const QString& mensagem, const TRelatorioErroInfo& info)
{
    using relatorioerro::Fim;
    const QLocale brasil = relatorioerro::Brasil();
    // An executable without a version resource gives empty text, which the report shows as
    // "Vazio".
    QString versao = GetFileVersionText(QString(), QStringLiteral("FileVersion"));
    if (versao.isEmpty())
        versao = QStringLiteral("Vazio");
    // The disk lines describe the volume that holds the root of the filesystem.
    const QStorageInfo disco = QStorageInfo::root();
    QString texto;
    texto += QStringLiteral("Erro gerado em: ") +
             QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")) + Fim;
    texto += QStringLiteral("Versão: ") + versao + Fim;
    texto += QStringLiteral("Usuário: ") + info.Usuario + Fim;
    texto += QStringLiteral("Tela: ") + info.Tela + Fim;
    texto += QStringLiteral("Componente: ") + info.Componente + Fim;
    texto += QStringLiteral("Capacidade HD: ") + relatorioerro::Gigas(disco.bytesTotal()) + QStringLiteral(" GB") + Fim;
    texto += QStringLiteral("Livre em HD: ") + relatorioerro::Gigas(disco.bytesAvailable()) + QStringLiteral(" GB") + Fim;
    // The family line names the old Windows platforms only.
    texto += Fim;
    texto += QStringLiteral("Memória...") + Fim;
    qint64 totalKb = 0;
    qint64 disponivelKb = 0;
    // A failed read reports zero totals and a 0% load instead of the -1 markers.
    if (!relatorioerro::Memoria(totalKb, disponivelKb))
        totalKb = disponivelKb = 0;
    // The used share in percent, truncated. With 8,000,000 kB total and 2,000,000 available it is
    // 75. With 7,700,000 available it is 3, printed as "03" because of the two-digit padding
    // below.
    const int carga = totalKb > 0 ? int((totalKb - disponivelKb) * 100 / totalKb) : 0;
    // Kilobytes divided by 1024 give megabytes, grouped with dots by the Brazilian locale:
    // 8,000,000 kB prints as "7.812 mb".
    texto += QStringLiteral(" >Total: ") + brasil.toString(totalKb / 1024) + QStringLiteral(" mb") + Fim;
    texto += QStringLiteral(" >Usada: ") + QStringLiteral("%1").arg(carga, 2, 10, QLatin1Char('0')) +
             QStringLiteral("%") + Fim;
    texto += QStringLiteral(" >Disponível: ") + brasil.toString(disponivelKb / 1024) + QStringLiteral(" mb") + Fim;
    texto += QString(87, QLatin1Char('-')) + Fim;
    texto += QStringLiteral("Mensagem: ") + Fim;
    texto += mensagem.trimmed() + Fim;
    texto += QString(87, QLatin1Char('-'));
    return texto;
}

QString RelatorioErro(const QString& mensagem, const QString& usuario)
{
    TRelatorioErroInfo info;
    info.Usuario = usuario;
    // Either window may be absent, for example when nothing has focus; that field then stays
    // empty.
    if (QWidget* ativa = QApplication::activeWindow())
        info.Tela = ativa->objectName();
    if (QWidget* foco = QApplication::focusWidget())
        info.Componente = foco->objectName();
    return RelatorioErro(mensagem, info);
}

QRect AreaDoPrograma()
{
    QRect area;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible() && !(window->windowFlags() & Qt::ToolTip))
            area |= window->frameGeometry();
    return area;
}

QImage CapturaTela(const QRect& rect)
{
    // A zero-sized rectangle still gives a 1×1 white image rather than a null one.
    QImage image(rect.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || (window->windowFlags() & Qt::ToolTip))
            continue;
        const QRect geometry = window->geometry();
        if (!geometry.intersects(rect))
            continue;
        // Each window is drawn at its position relative to the rectangle: a window at (100, 50) in
        // a rectangle starting at (80, 40) lands at (20, 10), and parts outside are clipped.
        // grab() renders the widget's contents without the frame.
        painter.drawPixmap(geometry.topLeft() - rect.topLeft(), window->grab());
    }
    return image;
}

QString AtualizaTextoNo(const QString& texto, int contador)
{
    QString nu = texto;
    // Everything from the first "(" onward is dropped. So "Pendentes (3)" with 5 becomes
    // "Pendentes (5)", and with 0 just "Pendentes"; a text with parentheses of its own loses them
    // too.
    const int parenteses = nu.indexOf(QLatin1Char('('));
    if (parenteses >= 0)
        nu = nu.left(parenteses);
    nu = nu.trimmed();
    if (contador > 0)
        nu += QStringLiteral(" (%1)").arg(contador);
    return nu;
}
