#include "dlgselprinter.h"

#include "kxprintertext.h"
#include "kxsysutils.h"
#include "rawprinter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TDlgSelPrinter::TRunner TDlgSelPrinter::ModalRunner;

QStringList TDlgSelPrinter::Impressoras()
{
    QStringList nomes;
    for (const QString& nome : KxPrinterNames()) {
        const int rede = nome.indexOf(QStringLiteral("\\\\"));
        nomes << (rede >= 0 ? nome.mid(nome.indexOf(QLatin1Char('\\'))) : nome);
    }
    nomes << TRawPrinter::ImpressoraLocal;
    return nomes;
}

bool TDlgSelPrinter::Execute(QWidget* owner)
{
    m_imprimiu = false;
    QDialog dialogo(owner, Qt::Tool);
    dialogo.setObjectName(QStringLiteral("DlgSelPrinter"));
    dialogo.setWindowTitle(QStringLiteral("Imprimir . . ."));
    dialogo.resize(400, 150);
    auto* impressora = new QComboBox(&dialogo);
    impressora->setObjectName(QStringLiteral("cbImpressora"));
    impressora->addItems(Impressoras());
    const QString atual = PrinterText && !PrinterText->Local.isEmpty() ? PrinterText->Local : GetDefaultPrinterName();
    impressora->setCurrentIndex(qMax(0, impressora->findText(atual)));
    auto* tipo = new QComboBox(&dialogo);
    tipo->setObjectName(QStringLiteral("cbTipoImpressora"));
    tipo->addItems({QStringLiteral("Padrão Epson"), QStringLiteral("Padrão HP Laser/DeskJet"),
                    QStringLiteral("Personalizado")});
    tipo->setCurrentIndex(0);
    auto* imprimir = new QPushButton(QStringLiteral("&Imprimir"), &dialogo);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), &dialogo);
    auto* grid = new QGridLayout(&dialogo);
    grid->addWidget(new QLabel(QStringLiteral("Impressora: "), &dialogo), 0, 0);
    grid->addWidget(impressora, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tipo Impressora: "), &dialogo), 1, 0);
    grid->addWidget(tipo, 1, 1, 1, 2);
    grid->addWidget(imprimir, 2, 1);
    grid->addWidget(cancelar, 2, 2);
    QObject::connect(imprimir, &QPushButton::clicked, &dialogo, &QDialog::accept);
    QObject::connect(cancelar, &QPushButton::clicked, &dialogo, &QDialog::reject);

    const bool ok = ModalRunner ? ModalRunner(impressora, tipo) : dialogo.exec() == QDialog::Accepted;
    if (!ok)
        return false;
    m_imprimiu = true;
    m_padraoAnterior = GetDefaultPrinterName();
    if (PrinterText) {
        const int indice = tipo->currentIndex();
        PrinterText->SetTipoImpressora(indice == 1 ? tiHP : indice == 2 ? tiGenerica : tiEpson);
        PrinterText->SetLocal(impressora->currentText());
    }
    return true;
}
