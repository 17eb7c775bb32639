#include "frmselecionaimpressora.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "kxsysutils.h"
#include "rawprinter.h"

TFrmSelecionaImpressora::TFrmSelecionaImpressora(const QString& caption, const QString& printer, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    resize(400, 150);
    cbImpressora = new QComboBox(this);
    cbImpressora->setObjectName(QStringLiteral("cbImpressora"));
    cbImpressora->addItems(KxPrinterNames());
    cbImpressora->addItem(TRawPrinter::ImpressoraLocal);
    cbImpressora->setCurrentIndex(std::max(0, cbImpressora->findText(printer)));
    cbTipoImpressora = new QComboBox(this);
    cbTipoImpressora->setObjectName(QStringLiteral("cbTipoImpressora"));
    cbTipoImpressora->addItems({QStringLiteral("Padrão Epson"), QStringLiteral("Padrão HP Laser/DeskJet"),
                                QStringLiteral("Personalizado")});
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Impressora: "), this), 0, 0);
    grid->addWidget(cbImpressora, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tipo Impressora: "), this), 1, 0);
    grid->addWidget(cbTipoImpressora, 1, 1, 1, 2);
    grid->addWidget(btnImprimir, 2, 1);
    grid->addWidget(btnCancelar, 2, 2);
    connect(btnImprimir, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmSelecionaImpressora::Executa(const QString& caption, QString& printer, int& kind)
{
    TFrmSelecionaImpressora form(caption, printer);
    if (form.exec() != QDialog::Accepted)
        return false;
    printer = form.cbImpressora->currentText();
    kind = form.cbTipoImpressora->currentIndex();
    return true;
}
