/*
 * Single-page wizard whose finish button hands the typed licence number, untrimmed, to the
 * SetRegistro callback set by the caller.
 */
#include "frmlicencabuscacontrato.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmLicencaBuscaContrato::TFrmLicencaBuscaContrato(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmLicencaBuscaContrato"));
    setWindowTitle(QStringLiteral("Buscar Contrato pela Licença"));
    tsPesquisa = new QWidget;
    tsPesquisa->setObjectName(QStringLiteral("tsPesquisa"));
    auto* layout = new QVBoxLayout(tsPesquisa);
    layout->addWidget(new QLabel(QStringLiteral("Nº da Licença"), tsPesquisa));
    edtLicenca = new QLineEdit(tsPesquisa);
    edtLicenca->setObjectName(QStringLiteral("edtLicenca"));
    layout->addWidget(edtLicenca);
    layout->addStretch(1);
    Pages->addTab(tsPesquisa, QStringLiteral("Pesquisa Contratos"));
    SetPaginas({tsPesquisa});
    // After the wizard's own finish.
    connect(btnFinish, &QPushButton::clicked, this, [this] { Finaliza(); });
}

TFrmLicencaBuscaContrato::~TFrmLicencaBuscaContrato() = default;

void TFrmLicencaBuscaContrato::Finaliza()
{
    // With no callback set, finishing passes nothing on; an empty text is passed as it is.
    if (SetRegistro)
        SetRegistro(edtLicenca->text());
}
