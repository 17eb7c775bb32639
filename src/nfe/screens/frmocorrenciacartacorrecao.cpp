#include "frmocorrenciacartacorrecao.h"

#include "ocorrenciacartacorrecao.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "lookupform.h"

#include <QFormLayout>
#include <QVBoxLayout>

TFrmOcorrenciaCartaCorrecao::TFrmOcorrenciaCartaCorrecao(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_ocorrencia(new TOcorrenciaCartaCorrecao(this))
{
    setObjectName(QStringLiteral("FrmOcorrenciaCartaCorrecao"));
    setWindowTitle(QStringLiteral("Ocorrência de Carta de Correção"));
    LookUpForm->SetSQL({TOcorrenciaCartaCorrecaoFacade::GetSQL(1)});
    LookUpForm->ReturnFromField = QStringLiteral("PK_OCORRENCIACARTACORRECAO");
    LookUpForm->AutoExec = true;
    if (KxPageControl)
        KxPageControl->setTabText(KxPageControl->indexOf(KxPagDados), QStringLiteral("&Dados Cadastrais"));

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* form = new QVBoxLayout(pnlDados);
    edCodigo = new TKxDBEdit(pnlDados);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->SetCaption(QStringLiteral("Código"));
    edCodigo->SetDataSource(DS);
    edCodigo->SetDataField(QStringLiteral("CODIGOOCORRENCIA"));
    edDescricao = new TKxDBEdit(pnlDados);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->SetCaption(QStringLiteral("Descrição"));
    edDescricao->SetDataSource(DS);
    edDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    // Typed in upper case, as every description of the registers.
    connect(edDescricao, &QLineEdit::textEdited, edDescricao, [this](const QString& texto) {
        if (texto == texto.toUpper())
            return;
        const int cursor = edDescricao->cursorPosition();
        edDescricao->setText(texto.toUpper());
        edDescricao->setCursorPosition(cursor);
    });
    form->addWidget(edCodigo);
    form->addWidget(edDescricao);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmOcorrenciaCartaCorrecao::~TFrmOcorrenciaCartaCorrecao()
{
    DS->OnStateChange = nullptr;
}

void TFrmOcorrenciaCartaCorrecao::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_ocorrencia);
}

void TFrmOcorrenciaCartaCorrecao::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && isVisible())
        edCodigo->setFocus();
}
