/*
 * Loads a company's notes of a number range into an opened data set, has the user choose the
 * layout and printer once, then prints each note by its key with that choice. CarregaNotas must
 * run before LigaDataSource or Notas, which otherwise hand out a null data set, and
 * SelecionaLayout before ImprimeMinuta, which otherwise prints with a default-built selection.
 * When the static Impressor is set, every print goes to it instead of the layout printer.
 */
#include "impressaominutalotehandle.h"

#include "xmllayoutprinterhandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "notasaidadao.h"
#include "sqlcomando.h"

const QString TImpressaoMinutaLoteHandle::MsgImpressaoCancelada =
    QString::fromUtf8("-Impressão da Minuta Cancelada.");

// Empty until something assigns it, so by default ImprimeMinuta takes the layout printer path.
TImpressaoMinutaLoteHandle::TImpressor TImpressaoMinutaLoteHandle::Impressor;

TImpressaoMinutaLoteHandle::TImpressaoMinutaLoteHandle() = default;

TImpressaoMinutaLoteHandle::~TImpressaoMinutaLoteHandle() = default;

void TImpressaoMinutaLoteHandle::CarregaNotas(const QString& notaInicial, const QString& notaFinal, int empresa)
{
    // The query is opened before it replaces m_notas: if Open throws, the notes loaded before stay
    // in place.
    std::unique_ptr<TKxDataSet> notas = TNotaSaidaDAO::SqlNotasPorNumero(notaInicial, notaFinal, empresa).CriaQuery();
    notas->Open();
    m_notas = std::move(notas);
}

void TImpressaoMinutaLoteHandle::LigaDataSource(TKxDataSource* dataSource)
{
    dataSource->SetDataSet(m_notas.get());
}

void TImpressaoMinutaLoteHandle::SelecionaLayout()
{
    TSelecaoImpressaoNota selecao;
    selecao.IssueDate = GetDefaultConnection()->DATETIME().date();
    selecao.GroupName = QStringLiteral("NF SAIDA (COMPLETO)");
    selecao.EnablePrinter = true;
    selecao.CheckDate = false;
    // The selection is stored only after a confirmed dialog, so a cancel keeps the earlier layout
    // and printer.
    if (!SelecionaImpressaoNota(selecao))
        throw EKxError(MsgImpressaoCancelada);
    m_selecao = selecao;
}

void TImpressaoMinutaLoteHandle::ImprimeMinuta(qint64 nota)
{
    const QVariantList parametros{nota};
    if (Impressor) {
        Impressor(m_selecao.LayoutKey, parametros, m_selecao.PrinterName, m_selecao.PrinterKind,
                  m_selecao.PrinterIndex);
        return;
    }
    TLayoutPrinterSettings impressora;
    impressora.PrinterName = m_selecao.PrinterName;
    impressora.PrinterKind = m_selecao.PrinterKind;
    impressora.PrinterIndex = m_selecao.PrinterIndex;
    // The empty braces pass no data-set preparation hook, so the layout's data sets print as the
    // queries return them.
    TXMLLayoutPrinterHandle::Imprime(m_selecao.LayoutKey, parametros, {}, impressora, false);
}

// The company key is an integer: it stands in the text as a number.
QString TImpressaoMinutaLoteHandle::SqlPesquisaNotas(int empresa)
{
    // With company 7 the filter reads "V.FK_EMPRESA = 7".
    return QString::fromUtf8("SELECT V.NUMERO AS \"Número\", C.NOME AS \"Cliente\" FROM VIEW_NOTASAIDA V "
                             "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = V.FK_CLIFOR "
                             "WHERE V.FK_EMPRESA = %1 AND V.FK_NOTASAIDASTATUS IN (3, 2)")
        .arg(empresa);
}
