/*
 * Prints a manifest's dispatch note and turns a failed manifest save into a message the user can
 * act on. Printing asks for layout and printer through the note print selection and passes the
 * manifest key as the layout's only parameter. The rethrow helper takes the exception captured by
 * a save's catch block.
 */
#include "romaneiohandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "selecionaimpressaonota.h"
#include "xmllayoutprinterhandle.h"

#include <QVariantList>

const QString TRomaneioHandle::MsgNotaEmOutroRomaneio = QString::fromUtf8(
    "-Uma das notas deste romaneio já foi incluída em outro romaneio; o romaneio não foi gravado. "
    "Retire a nota e grave novamente.");

void TRomaneioHandle::ImprimeMinutaDespacho(qint64 romaneio)
{
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    TSelecaoImpressaoNota selecao;
    selecao.GroupName = QStringLiteral("MINUTA DESPACHO");
    selecao.IssueDate = agora.date();
    if (!SelecionaImpressaoNota(selecao))
        return;
    TLayoutPrinterSettings impressora;
    impressora.PrinterName = selecao.PrinterName;
    impressora.PrinterKind = selecao.PrinterKind;
    impressora.PrinterIndex = selecao.PrinterIndex;
    TXMLLayoutPrinterHandle::Imprime(selecao.LayoutKey, QVariantList{romaneio}, {}, impressora, false);
}

void TRomaneioHandle::RelancaErroGravacao(std::exception_ptr erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const EKxDatabaseError& banco) {
        // Only a unique violation whose server message names UQ_ROMANEIOPEDIDONOTA_NOTA, matched
        // in any letter case, becomes the message above.
        if (banco.IsUniqueViolation() &&
            banco.ServerMessage().contains(QLatin1String("UQ_ROMANEIOPEDIDONOTA_NOTA"), Qt::CaseInsensitive))
            throw EKxError(MsgNotaEmOutroRomaneio);
        throw;
    }
}
