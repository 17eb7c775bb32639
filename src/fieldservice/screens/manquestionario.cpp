/*
 * Edits questionnaires. A search page lists them with their business rule, and the data page opens
 * the chosen one together with its questions and answer options, which are shown in the
 * TmanPerguntasRespostas frame. Each page change closes the three queries, and reaching the data
 * page reopens them for the key picked on the search. The navigator drives insert, edit, save and
 * delete. Its before-hook confirms deletes and validates saves, and its after-hook turns the edit
 * panel and the frame's reorder button on or off to match.
 */
#include "manquestionario.h"

#include "manperguntasrespostas.h"

#include "campotelas.h"
#include "dmman.h"
#include "finregistro.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

TmanQuestionario::TmanQuestionario(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using TConsulta = TdmMan::TConsulta;
    setObjectName(QStringLiteral("manQuestionario"));
    SetCaption(QStringLiteral("Tema do Questionário"));
    // Each query is created with the one before it passed along: the question query after the
    // questionnaire query, and the option query after the question query. All three are handed to
    // the frame below.
    qAllQuestionario = DmMan()->Cria(TConsulta::qAllQuestionario, this);
    qAllPergunta = DmMan()->Cria(TConsulta::qAllPergunta, this, qAllQuestionario);
    qAllRespostaOpcao = DmMan()->Cria(TConsulta::qAllRespostaOpcao, this, qAllPergunta);
    dsAllQuestionario = new TKxDataSource(this);
    dsAllQuestionario->SetDataSet(qAllQuestionario);
    lkfQuestionario = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("lkfQuestionario"));

    PanelEdit = new QGroupBox(QString(), KxPagDados);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto* grade = new QGridLayout(PanelEdit);
    grade->setContentsMargins(12, 28, 12, 12);
    PK_QUESTIONARIO = TFinRegistro::Edit(PanelEdit, "PK_QUESTIONARIO", QStringLiteral("Código"), dsAllQuestionario,
                                         "PK_QUESTIONARIO");
    DESCRICAO = TFinRegistro::Edit(PanelEdit, "DESCRICAO", QStringLiteral("Nome do Questionário"), dsAllQuestionario,
                                   "DESCRICAO");
    FK_REGRANEGOCIO = new TKxLocateCode(PanelEdit);
    FK_REGRANEGOCIO->setObjectName(QStringLiteral("FK_REGRANEGOCIO"));
    FK_REGRANEGOCIO->SetCaption(QStringLiteral("Regra de Negócio"));
    FK_REGRANEGOCIO->LocateTable = QStringLiteral("AllRegraNegocio");
    FK_REGRANEGOCIO->SetLocateKeyField(QStringLiteral("PK_REGRANEGOCIO"));
    FK_REGRANEGOCIO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_REGRANEGOCIO->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    // Only active business rules can be picked.
    FK_REGRANEGOCIO->SetLocateWhere(QStringLiteral("ATIVO = 1"));
    FK_REGRANEGOCIO->SetDataSource(dsAllQuestionario);
    FK_REGRANEGOCIO->SetDataField(QStringLiteral("FK_REGRANEGOCIO"));
    grade->addWidget(PK_QUESTIONARIO, 0, 0);
    grade->addWidget(DESCRICAO, 0, 1);
    grade->addWidget(FK_REGRANEGOCIO, 1, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    fraPerguntas = new TmanPerguntasRespostas(KxPagDados, qAllQuestionario, qAllPergunta, qAllRespostaOpcao);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(PanelEdit);
        layout->addWidget(fraPerguntas, 1);
    }
}

TmanQuestionario::~TmanQuestionario() = default;

void TmanQuestionario::FormCreate()
{
    TFormPadraoSql::FormCreate();
    // The screen opens on the search page with the panel locked until the navigator starts an
    // insert or an edit.
    ToolNavigator1->SetKxDataSet(qAllQuestionario);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TmanQuestionario::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The search is an inner join on the business rule, so a questionnaire whose FK_REGRANEGOCIO
    // matches no rule is not listed. m_pesquisaCriada is handed over on every activation.
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, lkfQuestionario,
                               QStringLiteral("SELECT PK_QUESTIONARIO as \"Código\", QT.DESCRICAO as \"Questionário\",\n"
                                              "RN.DESCRICAO as \"Regra de Negócio\"\nFROM ALLQUESTIONARIO QT, "
                                              "ALLREGRANEGOCIO RN\nWHERE (QT.FK_REGRANEGOCIO=RN.PK_REGRANEGOCIO)\nORDER "
                                              "BY QT.DESCRICAO"));
}

void TmanQuestionario::closeEvent(QCloseEvent* event)
{
    // When PermiteFechar refuses, the window stays open and the queries are left as they are.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    SetDataSetsActive({qAllQuestionario, qAllPergunta, qAllRespostaOpcao}, false);
    TFormPadraoSql::closeEvent(event);
}

void TmanQuestionario::HabilitaEdicao(bool sim)
{
    PanelEdit->setEnabled(sim);
    fraPerguntas->btnReordenar->setEnabled(sim);
}

void TmanQuestionario::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // Closing all three first means every visit to the data page reloads the chosen questionnaire,
    // and leaving that page drops whatever was open.
    SetDataSetsActive({qAllQuestionario, qAllPergunta, qAllRespostaOpcao}, false);
    if (KxPageControl->currentWidget() != KxPagDados) {
        HabilitaEdicao(false);
        return;
    }
    // ChaveEscolhida gives the key of the row picked on the search page.
    const qint64 chave = TFinRegistro::ChaveEscolhida(lkfQuestionario);
    qAllQuestionario->SetParamByName(QStringLiteral("PK_QUESTIONARIO"), chave);
    qAllQuestionario->Open();
    fraPerguntas->DefineQuestionario(chave);
    fraPerguntas->CarregaPerguntas();
    // Loading does not start editing; the panel waits for Novo or Editar.
    HabilitaEdicao(false);
}

bool TmanQuestionario::KxPageControlChanging()
{
    // The base is asked first, and PermiteSairEdicao runs only when the base agrees.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanQuestionario::ValidaDados()
{
    // Focus goes only to a control that is enabled and visible.
    auto falha = [](const QString& mensagem, QWidget* controle) {
        Mensagem(mensagem);
        if (controle->isEnabled() && controle->isVisible())
            controle->setFocus();
        return false;
    };
    // The checks run in this order, so a record missing every field reports the business rule
    // first. The first failure returns false and the later checks are skipped.
    if (TCampoTelas::Texto(qAllQuestionario, "FK_REGRANEGOCIO").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Regra de Negócio\""), FK_REGRANEGOCIO);
    if (TCampoTelas::Texto(qAllQuestionario, "PK_QUESTIONARIO").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Código do Questionário\""), PK_QUESTIONARIO);
    if (TCampoTelas::Texto(qAllQuestionario, "DESCRICAO").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Descrição\""), DESCRICAO);
    return true;
}

void TmanQuestionario::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    // A veto from the base stands; only an operation it allows is checked further.
    if (!trap)
        return;
    // A delete needs a Yes. A save is validated only while the record is in insert or edit, and
    // trap takes the result.
    if (operation == kxNavDeletar)
        trap = Pergunta(QStringLiteral("Confirma Exclusão?")) == IDYES;
    else if (operation == kxNavGravar && TCampoTelas::Editando(qAllQuestionario))
        trap = ValidaDados();
}

void TmanQuestionario::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        // After Novo the frame is tied to the new record's key and reloads, so the questions added
        // go under that questionnaire.
        fraPerguntas->DefineQuestionario(qAllQuestionario->FieldByName(QStringLiteral("PK_QUESTIONARIO"))->AsLargeInt());
        fraPerguntas->CarregaPerguntas();
        HabilitaEdicao(true);
        DESCRICAO->setFocus();
        break;
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavGravar:
    case kxNavDeletar:
        // After a save or delete, the frame goes back to its questions tab with reorder off.
        // Confirma runs only when there was no transaction error. The panel stays enabled only
        // while the record is still being edited, as after a failed save.
        fraPerguntas->btnReordenar->setEnabled(false);
        fraPerguntas->pgcPerguntas->setCurrentWidget(fraPerguntas->tsPerguntas);
        if (!erroTrans)
            TFinRegistro::Confirma(qAllQuestionario);
        PanelEdit->setEnabled(TCampoTelas::Editando(qAllQuestionario));
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}
