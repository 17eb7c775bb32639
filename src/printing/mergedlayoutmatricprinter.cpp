#include "mergedlayoutmatricprinter.h"

#include <QDir>
#include <QFile>

#include "config.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxsysutils.h"
#include "kxprintertext.h"
#include "mergedlayout.h"

TMergedLayoutMatricPrinter::TMergedLayoutMatricPrinter(TMergedLayout* merged) : TMergedLayoutPrinter(merged) {}

TMergedLayoutMatricPrinter::~TMergedLayoutMatricPrinter() = default;

namespace MergedLayoutMatricPrinterImpl {

QString ArquivoNaPasta(const QString& configurada)
{
    const QString pasta = configurada.trimmed();
    const QDir dir(pasta);
    // Not the machine's shared temporary folder: another session there would print into our note.
    if (pasta.isEmpty() || !dir.exists())
        return QDir(KxPastaSessao()).filePath(QStringLiteral("Nota.txt"));
    return dir.filePath(QStringLiteral("Nota.txt"));
}

struct TParametros {
    QString pasta;
    QString descondensada;
};

TParametros LeParametros()
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 DIRETORIOTEMPORARIOPADRAO, ATIVAIMPRDESCONDENSADA FROM CONFIGGERAL"));
    if (linhas.isEmpty())
        return {};
    return {kxsql::Text(linhas.first().value(0)), kxsql::Text(linhas.first().value(1))};
}

} // namespace MergedLayoutMatricPrinterImpl

QString TMergedLayoutMatricPrinter::ArquivoNota()
{
    return MergedLayoutMatricPrinterImpl::ArquivoNaPasta(
        GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString());
}

void TMergedLayoutMatricPrinter::BeginPrint()
{
    m_textPrinter = std::make_unique<TKxPrinterText>();
    TKxPrinterText& tp = *m_textPrinter;
    tp.UseCmdOut = true;

    // Both general parameters from one read of the configuration row: only
    // the two columns, every print pays for this read.
    const MergedLayoutMatricPrinterImpl::TParametros config = MergedLayoutMatricPrinterImpl::LeParametros();
    TMergedLayout* merged = Merged();
    if (merged->ToFile) {
        const QString arquivo = MergedLayoutMatricPrinterImpl::ArquivoNaPasta(config.pasta);
        // Removing a missing file fails too: only a file still there stops the print.
        if (!QFile::remove(arquivo) && QFile::exists(arquivo))
            throw EKxError(QStringLiteral("-Não foi possível apagar o arquivo %1 da impressão anterior.").arg(arquivo));
        tp.FileName = arquivo;
    }
    if (merged->PrinterKind == QStringLiteral("Padrão Epson"))
        tp.SetTipoImpressora(tiEpson);
    else if (merged->PrinterKind == QStringLiteral("Padrão HP Laser/DeskJet"))
        tp.SetTipoImpressora(tiGenerica);
    tp.SetLocal(merged->PrinterName);

    const bool descondensada = config.descondensada == QLatin1String("1");
    for (TCustomPrinter* set : {static_cast<TCustomPrinter*>(&tp.Epson), static_cast<TCustomPrinter*>(&tp.Generica)}) {
        const QString condensado = descondensada ? set->DesativaCondensado : set->AtivaCondensado;
        const QString espaco = merged->LineForInch == QStringLiteral("1/6") ? set->Codigo6LPP : set->Codigo8LPP;
        set->CodigoInicializacao += condensado + espaco + set->FonteNormal;
        // The page's start chose the letter: the condensed style adds nothing.
        set->AtivaCondensado.clear();
        set->DesativaCondensado.clear();
    }

    // Lines per page count the last line of every multi-line item, so that a
    // wrapped value on the last used line prints instead of being refused.
    merged->MaxRow();  // sorts each page's items into print order
    int ultima = 0;
    for (int p = 0; p < merged->PageCount(); ++p) {
        const TLayoutPrintCoordList* items = merged->GetPage(p)->Items();
        for (int i = 0; i < items->Count(); ++i) {
            const TLayoutPrintCoord* item = items->GetItem(i);
            ultima = std::max(ultima, item->Top() + int(item->Text().count(QStringLiteral("\r\n"))));
        }
    }
    tp.SetLinhas(ultima + 1);
}

void TMergedLayoutMatricPrinter::BeginPage()
{
    m_textPrinter->NovaPagina();
    m_textPrinter->Escreve(0, 0, QString(), {etInicializacao});
}

void TMergedLayoutMatricPrinter::PrintText(int x, int y, const TLayoutFont& font, const QString& text)
{
    TEstilosTexto estilos;
    if (font.Size() < 10)
        estilos.Inclui(etCondensado);
    else if (font.Size() == 10)
        estilos.Inclui(etFonteNormal);
    else
        estilos.Inclui(etExpandido);
    if (font.Style() & fsLayoutBold)
        estilos.Inclui(etNegrito);
    else if (font.Style() & fsLayoutItalic)
        estilos.Inclui(etItalico);
    else if (font.Style() & fsLayoutUnderline)
        estilos.Inclui(etSublinhado);
    m_textPrinter->Escreve(y, x, text, estilos);
}

void TMergedLayoutMatricPrinter::EndPage()
{
    m_textPrinter->Imprime();
}

void TMergedLayoutMatricPrinter::EndPrint()
{
    m_textPrinter.reset();
}
