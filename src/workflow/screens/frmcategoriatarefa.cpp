#include "frmcategoriatarefa.h"

#include "categoriatarefa.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"
#include "tarefadao.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TFrmCategoriaTarefa::TFrmCategoriaTarefa(QWidget* parent)
    : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("FrmCategoriaTarefa"));
    setWindowTitle(QStringLiteral("Categoria Tarefa"));
    LookUpForm->SetSQL({TTarefaDAO::SqlCategoriaTarefa()});
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* linha = new QHBoxLayout(pnlDados);
    linha->setContentsMargins(8, 24, 8, 8);
    edtCodigo = new TKxDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(DS);
    edtCodigo->SetDataField(QStringLiteral("PK_CATEGORIATAREFA"));
    edtCodigo->setEnabled(false);  // the key is the system's
    edtCodigo->setMaximumWidth(90);
    edtDescricao = new TKxDBEdit(pnlDados);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(DS);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    linha->addWidget(edtCodigo);
    linha->addWidget(edtDescricao, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    // The description is kept upper case, as it is typed.
    connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculas = texto.toUpper();
        if (maiusculas == texto)
            return;
        const int posicao = edtDescricao->cursorPosition();
        edtDescricao->setText(maiusculas);
        edtDescricao->setCursorPosition(posicao);
    });
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmCategoriaTarefa::~TFrmCategoriaTarefa()
{
    DS->OnStateChange = nullptr;
}

void TFrmCategoriaTarefa::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_categoriaTarefa = new TCategoriaTarefa(this);
    SetBusiness(m_categoriaTarefa);
}

void TFrmCategoriaTarefa::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    // Each activation lists the categories again.
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TFrmCategoriaTarefa::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && isVisible())
        edtDescricao->setFocus();
}
