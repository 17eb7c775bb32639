#include "frmliberacaofiscalgerartextoavancado.h"

#include "environmentpesist.h"
#include "kxedit.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<void(TFrmLiberacaoFiscalGerarTextoAvancado&)> TFrmLiberacaoFiscalGerarTextoAvancado::Mostra =
    [](TFrmLiberacaoFiscalGerarTextoAvancado& dialogo) { dialogo.exec(); };

TFrmLiberacaoFiscalGerarTextoAvancado::TFrmLiberacaoFiscalGerarTextoAvancado(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmLiberacaoFiscalGerarTextoAvancado"));
    setWindowTitle(QStringLiteral("Configurações avançadas"));
    resize(520, 360);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Configurações avançadas"));
    Label2->hide();
    edtCodCli = new TKxEdit(tsBegin);
    edtCodCli->setObjectName(QStringLiteral("edtCodCli"));
    edtCodCli->SetCaption(QStringLiteral("Código de consumidor final no sistema de Escrita Fiscal"));
    edtCodCli->SetMascara(QStringLiteral("99999;0; "));
    edtCodCli->setMaxLength(5);
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    pagina->addSpacing(16);
    pagina->addWidget(edtCodCli);
    pagina->addStretch(1);
    m_ambiente = new TEnvironmentPesist(this);
    connect(btnFinish, &QPushButton::clicked, this, [this] { Grava(); });
}

TFrmLiberacaoFiscalGerarTextoAvancado::~TFrmLiberacaoFiscalGerarTextoAvancado() = default;

void TFrmLiberacaoFiscalGerarTextoAvancado::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    Carrega();
}

void TFrmLiberacaoFiscalGerarTextoAvancado::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ambiente->Load();
    Carrega();
}

void TFrmLiberacaoFiscalGerarTextoAvancado::Carrega()
{
    const QVariant codigo = m_ambiente->ReadValue(QStringLiteral("codCli"));
    if (!codigo.isNull())
        edtCodCli->setText(codigo.toString());
}

int TFrmLiberacaoFiscalGerarTextoAvancado::Codigo(int anterior) const
{
    const QString texto = edtCodCli->text().trimmed();
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    return ok && codigo >= 0 ? codigo : anterior;
}

void TFrmLiberacaoFiscalGerarTextoAvancado::Grava()
{
    m_ambiente->SetValue(QStringLiteral("codCli"), QStringLiteral("text"), edtCodCli->text().trimmed());
    m_ambiente->Save();
}

int TFrmLiberacaoFiscalGerarTextoAvancado::Executa(int anterior, QWidget* owner)
{
    TFrmLiberacaoFiscalGerarTextoAvancado dialogo(owner);
    Mostra(dialogo);
    return dialogo.Codigo(anterior);
}
