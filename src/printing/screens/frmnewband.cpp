#include "frmnewband.h"

#include "datasetgroup.h"
#include "kxmessagesink.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmNewBand::TFrmNewBand(QWidget* parent)
    : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmNewBand"));
    setWindowTitle(QStringLiteral("Nova Banda"));
    resize(380, 150);
    auto* layout = new QVBoxLayout(ClientArea());
    Label1 = new QLabel(QStringLiteral("Selecione a tabela de dados que deseja utilizar com esta banda"), ClientArea());
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    cbTables = new QComboBox(ClientArea());
    cbTables->setObjectName(QStringLiteral("cbTables"));
    layout->addWidget(cbTables);
    layout->addStretch(1);
    auto* bar = static_cast<QHBoxLayout*>(pnlTop->layout());
    btnOk = new QPushButton(QStringLiteral("OK"), pnlTop);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlTop);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    bar->addWidget(btnOk);
    bar->addWidget(btnCancelar);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmNewBand::Fill(TDataSetGroup* group)
{
    cbTables->clear();
    if (group) {
        for (int i = 0; i < group->DataSetCount(); ++i)
            cbTables->addItem(group->GetDataSet(i)->GetName());
    }
    cbTables->setCurrentIndex(-1);
}

QString TFrmNewBand::SelectedTable() const
{
    return cbTables->currentIndex() < 0 ? QString() : cbTables->currentText();
}

void TFrmNewBand::btnOkClick()
{
    if (SelectedTable().isEmpty()) {
        Mensagem(QStringLiteral("Selecione a tabela."), 0);
        return;
    }
    accept();
}
