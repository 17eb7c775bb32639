#include "mancodigoservico.h"

#include "dmfatfis.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace mancodigoservico {

TLabelDBEdit* Edit(QWidget* parent, const char* nome, const QString& caption, TKxDataSource* fonte, const char* campo)
{
    auto* edit = new TLabelDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(caption);
    edit->SetDataSource(fonte);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

} // namespace mancodigoservico

TManCodigoServico::TManCodigoServico(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(DmFatFis())
{
    using mancodigoservico::Edit;
    setObjectName(QStringLiteral("ManCodigoServico"));
    SetCaption(QStringLiteral("Código de Serviços"));

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("Select Pk_CodigoServico as \"Código\", DescricaoRed as \"Descrição\", Retido "
                                        "from LfCodigoServico")});
    LookUpForm1->ColumnsCaptions = {QStringLiteral("RETIDO;0,1;Nao,Sim")};
    LookUpForm1->ReturnFromField = QStringLiteral("Código");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* fonte = m_dm->dsCodigoServico;
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(12, 28, 12, 8);
    grade->setVerticalSpacing(22);
    edtCodigo = Edit(pnlDados, "edtCodigo", QStringLiteral("Código"), fonte, "PK_CODIGOSERVICO");
    edtDescricao = Edit(pnlDados, "edtDescricao", QStringLiteral("Descrição"), fonte, "DESCRICAORED");
    mmDescricaoLonga = new TLabelDBMemo(pnlDados);
    mmDescricaoLonga->setObjectName(QStringLiteral("mmDescricaoLonga"));
    mmDescricaoLonga->SetCaption(QStringLiteral("Descrição Longa"));
    mmDescricaoLonga->SetDataSource(fonte);
    mmDescricaoLonga->SetDataField(QStringLiteral("DESCRICAO"));
    edtCodTribMunicipio = Edit(pnlDados, "edtCodTribMunicipio", QStringLiteral("Código de Tributação no Municipio"),
                               fonte, "CODTRIBMUNICIPIO");
    edtNbs = Edit(pnlDados, "edtNbs", QStringLiteral("Cód. NBS"), fonte, "NBS");
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtDescricao, 0, 1, 1, 2);
    grade->addWidget(mmDescricaoLonga, 1, 0, 1, 3);
    grade->addWidget(edtCodTribMunicipio, 2, 0);
    grade->addWidget(edtNbs, 2, 1);
    grade->setColumnStretch(2, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlDados);
        layout->addStretch(1);
    }

    edtCodigo->OnExit = [this](QWidget*) { CodigoSai(); };
    mmDescricaoLonga->OnEnter = [this](QWidget*) { DescricaoLongaEntra(); };
    mmDescricaoLonga->OnExit = [this](QWidget*) { DescricaoLongaSai(); };
    // Each key typed comes out upper case.
    connect(mmDescricaoLonga, &QPlainTextEdit::textChanged, this, [this] { PoeMaiusculas(); });
}

TManCodigoServico::~TManCodigoServico() = default;

void TManCodigoServico::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_dm->qCodigoServico);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlDados->setEnabled(false);
}

void TManCodigoServico::FormShow()
{
    TFormPadraoSql::FormShow();
    // The search runs when the screen is first shown.
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManCodigoServico::closeEvent(QCloseEvent* event)
{
    if (PaginaDadosAtual() && !PermiteFechar()) {
        event->ignore();
        return;
    }
    if (m_dm->qCodigoServico->Active())
        m_dm->qCodigoServico->Close();
    TFormPadraoSql::closeEvent(event);
}

void TManCodigoServico::PoeMaiusculas()
{
    if (m_convertendo)
        return;
    const QString texto = mmDescricaoLonga->toPlainText();
    const QString maiusculas = texto.toUpper();
    if (texto == maiusculas)
        return;
    m_convertendo = true;
    const int posicao = mmDescricaoLonga->textCursor().position();
    mmDescricaoLonga->setPlainText(maiusculas);
    QTextCursor cursor = mmDescricaoLonga->textCursor();
    cursor.setPosition(qMin(posicao, maiusculas.size()));
    mmDescricaoLonga->setTextCursor(cursor);
    m_convertendo = false;
}

void TManCodigoServico::DescricaoLongaEntra()
{
    TKxDataSet* codigo = m_dm->qCodigoServico;
    if (codigo->State() != dsInsert && codigo->State() != dsEdit)
        return;
    TKxField* longa = codigo->FieldByName(QStringLiteral("DESCRICAO"));
    if (longa->AsString().trimmed().isEmpty())
        longa->SetAsString(codigo->FieldByName(QStringLiteral("DESCRICAORED"))->AsString().toUpper());
    else
        longa->SetAsString(longa->AsString().toUpper());
}

void TManCodigoServico::DescricaoLongaSai()
{
    TKxDataSet* codigo = m_dm->qCodigoServico;
    if (codigo->State() != dsInsert && codigo->State() != dsEdit)
        return;
    TKxField* longa = codigo->FieldByName(QStringLiteral("DESCRICAO"));
    const QString texto = longa->AsString();
    if (texto != texto.toUpper())
        longa->SetAsString(texto.toUpper());
}

void TManCodigoServico::CodigoSai()
{
    TKxDataSet* codigo = m_dm->qCodigoServico;
    if (codigo->State() != dsInsert)
        return;
    const QString chave = codigo->FieldByName(QStringLiteral("PK_CODIGOSERVICO"))->AsString().trimmed();
    if (chave.isEmpty())
        return;
    if (RecordExistsByValues(TKxConnection::GetDefault(), QStringLiteral("LFCODIGOSERVICO"),
                             {QStringLiteral("PK_CODIGOSERVICO")}, {chave})) {
        Mensagem(QStringLiteral("Código do serviço já cadastrado !!!"), 0);
        edtCodigo->setFocus();
    }
}

void TManCodigoServico::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    TKxDataSet* codigo = m_dm->qCodigoServico;
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        codigo->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        return;
    }
    const QString chave = LookUpForm1->GetFieldValue(QStringLiteral("Código")).trimmed();
    codigo->Close();
    codigo->SetParamByName(QStringLiteral("PK_CODIGOSERVICO"), chave.isEmpty() ? QStringLiteral("-1") : chave);
    codigo->Open();
    pnlDados->setEnabled(false);
}

bool TManCodigoServico::KxPageControlChanging()
{
    if (!TFormPadraoSql::KxPageControlChanging())
        return false;
    return !PaginaDadosAtual() || PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManCodigoServico::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    TKxDataSet* codigo = m_dm->qCodigoServico;
    switch (operation) {
    case kxNavNovo:
        pnlDados->setEnabled(true);
        break;
    case kxNavEditar:
        pnlDados->setEnabled(true);
        edtCodigo->setEnabled(false);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        const struct {
            const char* Campo;
            QWidget* Controle;
            QString Caption;
        } obrigatorios[] = {
            {"PK_CODIGOSERVICO", edtCodigo, QStringLiteral("Código")},
            {"DESCRICAORED", edtDescricao, QStringLiteral("Descrição")},
            {"DESCRICAO", mmDescricaoLonga, QStringLiteral("Descrição Longa")},
        };
        for (const auto& campo : obrigatorios) {
            if (codigo->FieldByName(QString::fromLatin1(campo.Campo))->AsString().trimmed().isEmpty()) {
                MensagemCampoEmBranco(campo.Caption);
                campo.Controle->setFocus();
                trap = false;
                return;
            }
        }
        // Stored upper case, however the text came in.
        TKxField* longa = codigo->FieldByName(QStringLiteral("DESCRICAO"));
        if (longa->AsString() != longa->AsString().toUpper())
            longa->SetAsString(longa->AsString().toUpper());
        break;
    }
    default:
        break;
    }
}

void TManCodigoServico::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        edtCodigo->setFocus();
        return;
    case kxNavEditar:
        mmDescricaoLonga->setFocus();
        return;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* conexao = TKxConnection::GetDefault();
            if (conexao->InTransaction())
                conexao->Commit();
        }
        break;
    default:
        break;
    }
    edtCodigo->setEnabled(true);
    pnlDados->setEnabled(false);
}
