/*
 * Chooses the commission dialog class from the general setting and opens it modally for one
 * document. The document, client, date and contract flag are passed to the dialog as dynamic
 * properties.
 */
#include "comissaodocumento.h"

#include "config.h"
#include "formlauncher.h"
#include "kxexception.h"
#include "screenregistry.h"

#include <QDialog>

#include <memory>

QString ClasseDialogoComissao()
{
    bool porNota = false;
    try {
        // Only "1", after trimming, selects per note. Any other value, or a failed read, selects
        // per item.
        porNota = GetConfigGeral()->GetValue(QStringLiteral("ComissaoPorNotaFiscal")).toString().trimmed() ==
                  QLatin1String("1");
    } catch (const EKxError&) {
        // A database made before the setting existed: per item.
    }
    return porNota ? QStringLiteral("TfrmComissaoPorNotaFiscal") : QStringLiteral("TfrmComissaoPorItemNotaFiscal");
}

void AbreComissaoDocumento(qint64 documento, qint64 cliente, const QDate& data, bool contrato)
{
    const QString classe = ClasseDialogoComissao();
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(classe);
    if (!entrada)
        throw EKxError(QStringLiteral("-A comissão do documento não está disponível."));
    // The unique_ptr owns the screen and deletes it after the modal run, since delete-on-close is
    // turned off. A screen that is not a QDialog is deleted without being shown.
    std::unique_ptr<QWidget> tela(entrada->Create(nullptr));
    auto* dialogo = qobject_cast<QDialog*>(tela.get());
    if (!dialogo)
        return;
    dialogo->setAttribute(Qt::WA_DeleteOnClose, false);
    dialogo->setProperty("Documento", documento);
    dialogo->setProperty("Cliente", cliente);
    dialogo->setProperty("Data", data);
    dialogo->setProperty("Contrato", contrato);
    KxExecModal(dialogo);
}
