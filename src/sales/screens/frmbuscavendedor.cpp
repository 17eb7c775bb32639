#include "frmbuscavendedor.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxeditnum.h"
#include "kxlocatecode.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBuscaVendedor::TfrmBuscaVendedor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBuscaVendedor"));
    setWindowTitle(QStringLiteral("Busca Vendedor"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 24, 12, 12);
    FK_VENDEDORORCAMENTO = new TKxLocateCode(this);
    FK_VENDEDORORCAMENTO->setObjectName(QStringLiteral("FK_VENDEDORORCAMENTO"));
    FK_VENDEDORORCAMENTO->SetCaption(QStringLiteral("Vendedor"));
    FK_VENDEDORORCAMENTO->LocateTable = QStringLiteral("AllCliFor");
    FK_VENDEDORORCAMENTO->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    FK_VENDEDORORCAMENTO->SetLocateSearchFields(QStringLiteral("NOME"));
    FK_VENDEDORORCAMENTO->SetLocateWhere(QStringLiteral("Vendedor = '1' "));
    FK_VENDEDORORCAMENTO->SetDataField(QStringLiteral("FK_VENDEDORORCAMENTO"));
    layout->addWidget(FK_VENDEDORORCAMENTO);
    pnRegistros = new QWidget(this);
    pnRegistros->setObjectName(QStringLiteral("pnRegistros"));
    enRegistros = new TKxEditNum(pnRegistros);
    enRegistros->setObjectName(QStringLiteral("enRegistros"));
    enRegistros->SetCaption(QStringLiteral("Quantidade de Registros"));
    auto* registros = new QVBoxLayout(pnRegistros);
    registros->setContentsMargins(0, 20, 0, 0);
    registros->addWidget(enRegistros);
    pnRegistros->hide();
    layout->addWidget(pnRegistros);
    auto* botoes = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    botoes->addStretch(1);
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    layout->addLayout(botoes);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TfrmBuscaVendedor::~TfrmBuscaVendedor() = default;

void TfrmBuscaVendedor::Button1Click()
{
    done(QDialog::Accepted);
}

void TfrmBuscaVendedor::Button2Click()
{
    done(QDialog::Rejected);
}

void TfrmBuscaVendedor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
