#include "manloginempresa.h"

#include "formlauncher.h"
#include "kxcombobox.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxformkeys.h"
#include "kxmessages.h"
#include "runtimeinfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPushButton>

namespace manloginempresa {

const QString SqlAdmin = QStringLiteral(
    "SELECT PK_EMPRESAS,        NOME,        NOMEEMPRESA,        FK_UF,        CNPJ  FROM VIEWALLEMPRESAS");
const QString SqlUsuario = QStringLiteral(
    "SELECT DISTINCT PK_EMPRESAS, NOME, NOMEEMPRESA, FK_UF, CNPJ\r\n"
    "FROM VIEWALLEMPRESAS E,\r\n"
    "     WFCELULAEMPRESA C,\r\n"
    "     WFCELULACOOPERADOR CC\r\n"
    "WHERE CC.FK_COOPERADOR=:PK_COOPERADOR\r\n"
    "  AND CC.FK_CELULA=C.FK_CELULA\r\n"
    "  AND E.PK_EMPRESAS=C.FK_EMPRESA");

} // namespace manloginempresa

std::function<void()> TmanLoginEmpresa::Encerra = [] {
    QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection);
};

TmanLoginEmpresa::TmanLoginEmpresa(QWidget* parent)
    : TFormPadraoGeral(parent)
    , Empresa(new TKxComboBox(this))
    , btnOk(new QPushButton(QStringLiteral("&Ok"), this))
    , btnCancel(new QPushButton(QStringLiteral("Cancelar"), this))
    , qEmpresas(nullptr)
{
    setObjectName(QStringLiteral("manLoginEmpresa"));
    SetCaption(QStringLiteral("@Seleção de Empresa"));
    setModal(true);
    Empresa->setObjectName(QStringLiteral("Empresa"));
    Empresa->SetStyle(csDropDownList);
    Empresa->SetCaption(QStringLiteral("Empresa"));
    Empresa->SetCaptionPosition(lpLeft);
    Empresa->SetCaptionSpace(10);
    Empresa->setGeometry(70, 16, 260, 24);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setGeometry(170, 56, 75, 25);
    btnCancel->setGeometry(255, 56, 75, 25);
    btnOk->setDefault(true);
    // Enter chooses the company, wherever the focus is.
    KxSetEnterButton(btnOk);
    resize(350, 95);
    connect(btnOk, &QPushButton::clicked, this, &TmanLoginEmpresa::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TmanLoginEmpresa::~TmanLoginEmpresa() = default;

void TmanLoginEmpresa::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    const TERPInfo* info = RunTimeInfo()->GetERPInfo();
    qEmpresas = TKxDataSet::CreateQuery(info->IsAdmin ? manloginempresa::SqlAdmin : manloginempresa::SqlUsuario, this);
    qEmpresas->Name = QStringLiteral("qEmpresas");
    if (!info->IsAdmin)
        qEmpresas->SetParamByName(QStringLiteral("PK_COOPERADOR"), info->IdCooperador);
    qEmpresas->Open();
    for (qEmpresas->First(); !qEmpresas->Eof(); qEmpresas->Next())
        Empresa->addItem(qEmpresas->FieldByName(QStringLiteral("NOME"))->AsString(),
                         qEmpresas->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsInteger());
}

void TmanLoginEmpresa::FormShow()
{
    TFormPadraoGeral::FormShow();
    Prepara();
}

void TmanLoginEmpresa::FormDestroy()
{
    TFormPadraoGeral::FormDestroy();
    if (qEmpresas)
        qEmpresas->Close();
}

bool TmanLoginEmpresa::SemEmpresas() const
{
    return Empresa->count() == 0;
}

bool TmanLoginEmpresa::EmpresaAtualPermitida() const
{
    if (!qEmpresas || !qEmpresas->Active())
        return false;
    return Empresa->findData(RunTimeInfo()->GetERPInfo()->IdEmpresa) >= 0;
}

void TmanLoginEmpresa::Prepara()
{
    if (m_ativado)
        return;
    m_ativado = true;
    if (SemEmpresas()) {
        Mensagem(QStringLiteral("Não existe Empresa definido para o cooperador. O Sistema será abortado!"), 0);
        if (Encerra)
            Encerra();
        return;
    }
    Empresa->setCurrentIndex(Empresa->findData(RunTimeInfo()->GetERPInfo()->IdEmpresa));
    int maior = 0;
    for (int i = 0; i < Empresa->count(); ++i)
        maior = qMax(maior, int(Empresa->itemText(i).size()));
    // As many pixels as the longest name has characters.
    resize(width() + maior, height());
    Empresa->resize(Empresa->width() + maior + 10, Empresa->height());
    btnOk->move(btnOk->x() + maior, btnOk->y());
    btnCancel->move(btnCancel->x() + maior, btnCancel->y());
    if (Empresa->currentIndex() < 0)
        Empresa->setCurrentIndex(0);
    btnCancel->setEnabled(EmpresaAtualPermitida());
}

void TmanLoginEmpresa::OkClick()
{
    if (Empresa->currentIndex() < 0)
        return;
    RunTimeInfo()->SetCompany(Empresa->currentData().toInt());
    done(QDialog::Accepted);
}

bool TmanLoginEmpresa::PodeFechar()
{
    if (btnCancel->isEnabled() || result() == QDialog::Accepted || SemEmpresas())
        return true;
    Mensagem(QStringLiteral("Selecione uma Empresa e pressione OK!"), 0);
    return false;
}

void TmanLoginEmpresa::closeEvent(QCloseEvent* event)
{
    if (!PodeFechar()) {
        event->ignore();
        return;
    }
    TFormPadraoGeral::closeEvent(event);
}

void TmanLoginEmpresa::reject()
{
    // Escape and the close button: Cancel's rule.
    setResult(QDialog::Rejected);
    if (!PodeFechar())
        return;
    TFormPadraoGeral::reject();
}

bool SelecionaEmpresa(bool automatica)
{
    TmanLoginEmpresa dialog(KxMainWindow());
    dialog.CreateForm();
    if (dialog.SemEmpresas()) {
        dialog.Prepara();
        return false;
    }
    if (automatica && dialog.EmpresaAtualPermitida())
        return true;
    dialog.Prepara();
    KxExecModal(&dialog);
    return true;
}
