/*
 * Edits the questions of one questionnaire and the answer options of each question, on two tabs: a
 * read-only list and a form for one question with its options. Two navigators link the data sets
 * as master and detail (questionnaire to questions, questions to options), and their before and
 * after hooks check, fill and confirm records. The radio groups and the TIPOOBJETO and
 * TIPORESPOSTA fields are kept in step both ways, with the field as the source of truth. Leaving
 * the form tab saves pending edits in one transaction or, if the user refuses, returns to the
 * form.
 */
#include "manperguntasrespostas.h"

#include "manconsseqperguntas.h"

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

namespace manperguntasrespostas {

// Builds a titled box of radio buttons whose group ids are their indexes in textos, so an id also
// indexes the matching code list; the group is returned through grupo.
QGroupBox* Radios(QWidget* pai, const QString& titulo, const QStringList& textos, QButtonGroup*& grupo)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* linha = new QHBoxLayout(caixa);
    grupo = new QButtonGroup(caixa);
    // A non-exclusive group lets the code uncheck every button when the field is empty, which an
    // exclusive group would not allow.
    grupo->setExclusive(false);
    for (int i = 0; i < textos.size(); ++i) {
        auto* botao = new QRadioButton(textos.at(i), caixa);
        grupo->addButton(botao, i);
        linha->addWidget(botao);
    }
    linha->addStretch(1);
    return caixa;
}

// Codes stored in TIPOOBJETO, in the order of the "Edição de Texto" and "Lista de Opções" buttons.
const QStringList kTiposObjeto = {QStringLiteral("T"), QStringLiteral("L")};
// Codes stored in TIPORESPOSTA, aligned with the five data kind buttons by index.
const QStringList kTiposResposta = {QStringLiteral("T"), QStringLiteral("I"), QStringLiteral("D"), QStringLiteral("H"),
                                    QStringLiteral("F")};

} // namespace manperguntasrespostas

// The three data sets come from the caller; this widget only wraps questions and options in its
// own data sources for its grids and edits.
TmanPerguntasRespostas::TmanPerguntasRespostas(QWidget* parent, TKxDataSet* questionario, TKxDataSet* perguntas,
                                               TKxDataSet* opcoes)
    : QWidget(parent), m_questionarioDs(questionario), m_perguntas(perguntas), m_opcoes(opcoes)
{
        setObjectName(QStringLiteral("manPerguntasRespostas"));
    m_dsPerguntas = new TKxDataSource(this);
    m_dsPerguntas->SetDataSet(m_perguntas);
    m_dsOpcoes = new TKxDataSource(this);
    m_dsOpcoes->SetDataSet(m_opcoes);

    auto* layout = new QVBoxLayout(this);
    pgcPerguntas = new QTabWidget(this);
    pgcPerguntas->setObjectName(QStringLiteral("pgcPerguntas"));
    tsPerguntas = new QWidget(pgcPerguntas);
    tsCadastro = new QWidget(pgcPerguntas);
    pgcPerguntas->addTab(tsPerguntas, QStringLiteral("Perguntas"));
    pgcPerguntas->addTab(tsCadastro, QStringLiteral("Cadastro"));
    layout->addWidget(pgcPerguntas);

    auto* lista = new QVBoxLayout(tsPerguntas);
    dbgPerguntas = new TKxDbGrid(tsPerguntas);
    dbgPerguntas->setObjectName(QStringLiteral("dbgPerguntas"));
    dbgPerguntas->SetDataSource(m_dsPerguntas);
    dbgPerguntas->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("ORDEMPERGUNTA"), QStringLiteral("Ordem"), 60)};
    dbgPerguntas->ColumnsChanged();
    btnReordenar = new QPushButton(QStringLiteral("Reordenar Perguntas"), tsPerguntas);
    btnReordenar->setObjectName(QStringLiteral("btnReordenar"));
    btnReordenar->setToolTip(
        QStringLiteral("consulta/altera as sequências das perguntas do questionário correspondente ..."));
    btnReordenar->setEnabled(false);
    lista->addWidget(dbgPerguntas, 1);
    lista->addWidget(btnReordenar, 0, Qt::AlignLeft);

    auto* cadastro = new QVBoxLayout(tsCadastro);
    ToolNavigatorPergunta = new TKxToolNavigator(tsCadastro);
    ToolNavigatorPergunta->setObjectName(QStringLiteral("ToolNavigatorPergunta"));
    DESCRICAO = TFinRegistro::Edit(tsCadastro, "DESCRICAO", QStringLiteral("Descrição da Pergunta"), m_dsPerguntas,
                                   "DESCRICAO");
    rgTipoObjeto = manperguntasrespostas::Radios(tsCadastro, QStringLiteral(" Tipo Objeto para a Resposta "),
                          {QStringLiteral("Edição de Texto"), QStringLiteral("Lista de Opções")}, m_tipoObjeto);
    rgTipoResposta = manperguntasrespostas::Radios(tsCadastro, QStringLiteral(" Tipo Dados para a Resposta "),
                            {QStringLiteral("Caracter/Texto"), QStringLiteral("Inteiro/Número"), QStringLiteral("Data"),
                             QStringLiteral("Hora"), QStringLiteral("Decimal/Valor")},
                            m_tipoResposta);
    gbRespostas = new QGroupBox(QStringLiteral(" Respostas "), tsCadastro);
    auto* respostas = new QGridLayout(gbRespostas);
    ToolNavigatorResposta = new TKxToolNavigator(gbRespostas);
    ToolNavigatorResposta->setObjectName(QStringLiteral("ToolNavigatorResposta"));
    dbgRespostas = new TKxDbGrid(gbRespostas);
    dbgRespostas->setObjectName(QStringLiteral("dbgRespostas"));
    dbgRespostas->SetDataSource(m_dsOpcoes);
    dbgRespostas->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("APELIDO"), QStringLiteral("Apelido"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("TOLERANCIAMINIMA"), QStringLiteral("Tolerância Mínima"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("TOLERANCIAMAXIMA"), QStringLiteral("Tolerância Máxima"), 100)};
    dbgRespostas->ColumnsChanged();
    DESCRICAORESPOSTA = TFinRegistro::Edit(gbRespostas, "DESCRICAORESPOSTA", QStringLiteral("Descrição da Resposta"),
                                           m_dsOpcoes, "DESCRICAO");
    APELIDO = TFinRegistro::Edit(gbRespostas, "APELIDO", QStringLiteral("Apelido"), m_dsOpcoes, "APELIDO");
    TOLERANCIAMINIMA = TFinRegistro::Edit(gbRespostas, "TOLERANCIAMINIMA", QStringLiteral("Tolerância Mínima"),
                                          m_dsOpcoes, "TOLERANCIAMINIMA");
    TOLERANCIAMAXIMA = TFinRegistro::Edit(gbRespostas, "TOLERANCIAMAXIMA", QStringLiteral("Tolerância Máxima"),
                                          m_dsOpcoes, "TOLERANCIAMAXIMA");
    respostas->addWidget(ToolNavigatorResposta, 0, 0, 1, 4);
    respostas->addWidget(dbgRespostas, 1, 0, 1, 4);
    respostas->addWidget(DESCRICAORESPOSTA, 2, 0);
    respostas->addWidget(APELIDO, 2, 1);
    respostas->addWidget(TOLERANCIAMINIMA, 2, 2);
    respostas->addWidget(TOLERANCIAMAXIMA, 2, 3);
    cadastro->addWidget(ToolNavigatorPergunta);
    cadastro->addWidget(DESCRICAO);
    cadastro->addWidget(rgTipoObjeto);
    cadastro->addWidget(rgTipoResposta);
    cadastro->addWidget(gbRespostas, 1);

    // Questions are detail of the questionnaire and options are detail of the current question;
    // each navigator commits its own actions.
    ToolNavigatorPergunta->SetKxDataSet(m_perguntas);
    ToolNavigatorPergunta->SetDataSetDBMestre(m_questionarioDs);
    ToolNavigatorPergunta->ActionCommit = true;
    ToolNavigatorPergunta->OnBeforeManagerRec = [this](int operation, bool& trap) { PerguntaBefore(operation, trap); };
    ToolNavigatorPergunta->OnAfterManagerRec = [this](int operation, bool erro) { PerguntaAfter(operation, erro); };
    ToolNavigatorResposta->SetKxDataSet(m_opcoes);
    ToolNavigatorResposta->SetDataSetDBMestre(m_perguntas);
    ToolNavigatorResposta->ActionCommit = true;
    ToolNavigatorResposta->OnBeforeManagerRec = [this](int operation, bool& trap) { RespostaBefore(operation, trap); };
    ToolNavigatorResposta->OnAfterManagerRec = [this](int operation, bool erro) { RespostaAfter(operation, erro); };

    // Checks only the clicked button, writes its code only while the question is being edited,
    // then re-reads the field; when not editing, this re-read restores the stored choice, so the
    // click is undone.
    auto escolhe = [this](QButtonGroup* grupo, const QStringList& codigos, const char* campo, int id) {
        KxProtege([&] {
            for (QAbstractButton* b : grupo->buttons())
                b->setChecked(grupo->id(b) == id);
            if (TCampoTelas::Editando(m_perguntas))
                m_perguntas->FieldByName(QString::fromLatin1(campo))->SetAsString(codigos.at(id));
            AtualizaRadios();
        });
    };
    connect(m_tipoObjeto, &QButtonGroup::idClicked, this,
            [this, escolhe](int id) { escolhe(m_tipoObjeto, manperguntasrespostas::kTiposObjeto, "TIPOOBJETO", id); });
    connect(m_tipoResposta, &QButtonGroup::idClicked, this,
            [this, escolhe](int id) { escolhe(m_tipoResposta, manperguntasrespostas::kTiposResposta, "TIPORESPOSTA", id); });
    // Any change of the question record or its state re-syncs the radios, and a state change also
    // turns the option edits on or off.
    m_dsPerguntas->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaRadios(); };
    m_dsPerguntas->OnStateChange = [this](TKxDataSource*) {
        AtualizaRadios();
        HabilitaOpcoes();
    };
    connect(btnReordenar, &QPushButton::clicked, this, [this] { KxProtege([&] { Reordena(); }); });
    connect(dbgPerguntas, &QAbstractItemView::doubleClicked, this, [this] {
        KxProtege([&] {
            pgcPerguntas->setCurrentWidget(tsCadastro);
        });
    });
    // m_mudandoPagina marks tab switches made by code, so this handler neither reloads options nor
    // asks to save for them.
    connect(pgcPerguntas, &QTabWidget::currentChanged, this, [this](int) {
        if (m_mudandoPagina)
            return;
        KxProtege([&] {
            if (pgcPerguntas->currentWidget() == tsCadastro) {
                CarregaOpcoes();
            } else if (!VoltaParaLista()) {
                // The user kept unsaved edits, so the form tab is shown again; the guard stops
                // this switch from re-entering the handler.
                m_mudandoPagina = true;
                pgcPerguntas->setCurrentWidget(tsCadastro);
                m_mudandoPagina = false;
            }
        });
    });
    // Sets the option edits for the initial state of the question data set.
    HabilitaOpcoes();
}

TmanPerguntasRespostas::~TmanPerguntasRespostas()
{
    // Drops the callbacks that capture this, so no later data or state event runs AtualizaRadios
    // or HabilitaOpcoes on a widget being destroyed.
    m_dsPerguntas->OnDataChange = nullptr;
    m_dsPerguntas->OnStateChange = nullptr;
}

// Checks each button whose code equals the stored field; an empty or unknown code leaves the whole
// group unchecked. Example: TIPORESPOSTA "D" checks id 2, "Data".
void TmanPerguntasRespostas::AtualizaRadios()
{
        const QString objeto = TCampoTelas::Texto(m_perguntas, "TIPOOBJETO");
    const QString resposta = TCampoTelas::Texto(m_perguntas, "TIPORESPOSTA");
    for (QAbstractButton* b : m_tipoObjeto->buttons())
        b->setChecked(manperguntasrespostas::kTiposObjeto.value(m_tipoObjeto->id(b)) == objeto);
    for (QAbstractButton* b : m_tipoResposta->buttons())
        b->setChecked(manperguntasrespostas::kTiposResposta.value(m_tipoResposta->id(b)) == resposta);
    // A question answered from a list has no data kind to choose.
    rgTipoResposta->setEnabled(objeto != QLatin1String("L"));
}

// Option edits are enabled only while the question data set is being edited.
void TmanPerguntasRespostas::HabilitaOpcoes()
{
    const bool editando = TCampoTelas::Editando(m_perguntas);
    for (QWidget* w : {static_cast<QWidget*>(DESCRICAORESPOSTA), static_cast<QWidget*>(APELIDO),
                       static_cast<QWidget*>(TOLERANCIAMINIMA), static_cast<QWidget*>(TOLERANCIAMAXIMA)})
        w->setEnabled(editando);
}

// Reloads the questions of m_questionario in ORDEMPERGUNTA order, then their options; database
// errors are shown as a message instead of thrown.
void TmanPerguntasRespostas::CarregaPerguntas()
{
    try {
        // When the form tab was shown, this switch runs the tab handler, which may ask to save
        // pending edits.
        pgcPerguntas->setCurrentWidget(tsPerguntas);
        // Options are closed before questions because they are their detail.
        m_opcoes->Close();
        m_perguntas->Close();
        m_perguntas->SetCommandText(
            QStringLiteral("SELECT * FROM ALLPERGUNTA WHERE FK_QUESTIONARIO = :FK_QUESTIONARIO ORDER BY ORDEMPERGUNTA"));
        m_perguntas->SetParamByName(QStringLiteral("FK_QUESTIONARIO"), m_questionario);
        m_perguntas->Open();
        CarregaOpcoes();
    } catch (const EKxError& erro) {
        KxShowMessage(QStringLiteral("Erro na busca das informações de Perguntas e Respostas do Questionário !\r\n>> ") +
                      erro.Message());
    }
}

// Loads the options of the current question; does nothing while the question data set is closed.
void TmanPerguntasRespostas::CarregaOpcoes()
{
    if (!m_perguntas->Active())
        return;
    m_opcoes->Close();
    m_opcoes->SetCommandText(QStringLiteral("SELECT * FROM ALLRESPOSTAOPCAO WHERE FK_PERGUNTA = :FK_PERGUNTA"));
    const QString chave = TCampoTelas::Texto(m_perguntas, "PK_PERGUNTA");
    // A question without a key, such as one just inserted, is queried with key -1 instead of an
    // empty value.
    m_opcoes->SetParamByName(QStringLiteral("FK_PERGUNTA"), chave.isEmpty() ? qint64(-1) : chave.toLongLong());
    m_opcoes->Open();
}

// Returns the highest ORDEMPERGUNTA of the questionnaire plus one, so orders 1, 2 and 5 give 6; on
// a database error it shows a message and returns 0.
int TmanPerguntasRespostas::ProximaSequencia()
{
    try {
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT MAX(ORDEMPERGUNTA) AS \"ULTIMASEQ\"  FROM ALLPERGUNTA WHERE FK_QUESTIONARIO = "
                           ":FK_QUESTIONARIO")));
        q->SetParamByName(QStringLiteral("FK_QUESTIONARIO"), m_questionario);
        q->Open();
        return q->FieldByName(QStringLiteral("ULTIMASEQ"))->AsInteger() + 1;
    } catch (const EKxError& erro) {
        KxShowMessage(QStringLiteral("Erro no cálculo da próxima sequência de perguntas !\r\n>> ") + erro.Message());
        return 0;
    }
}

// Runs the sequence dialog through ExecutaDialogo when one is set, else modally, and reloads the
// questions afterwards whatever the dialog returned, since their order may have changed.
void TmanPerguntasRespostas::Reordena()
{
    TmanConsSeqPerguntas dialogo(this, m_questionarioDs, m_perguntas);
    if (ExecutaDialogo)
        ExecutaDialogo(&dialogo);
    else
        dialogo.exec();
    CarregaPerguntas();
}

// Returns true when the list may be shown: at once if nothing is being edited, or after the user
// agrees and the pending edits are saved; false keeps the form open.
bool TmanPerguntasRespostas::VoltaParaLista()
{
    const bool editando = TCampoTelas::Editando(m_perguntas) || TCampoTelas::Editando(m_opcoes) || TCampoTelas::Editando(m_questionarioDs);
    if (!editando)
        return true;
    if (Pergunta(QStringLiteral("Informações não foram salvas, atualiza ?")) != IDYES)
        return false;
    // Option, question and questionnaire are saved together; Commit runs only when every step
    // before it returned without an exception.
    TKxTransacao transacao;
    // The option is posted first so it is written before the question changes are applied.
    if (TCampoTelas::Editando(m_opcoes))
        m_opcoes->Post();
    if (TCampoTelas::Editando(m_perguntas))
        m_perguntas->Post();
    m_perguntas->ApplyChanges();
    if (TCampoTelas::Editando(m_questionarioDs)) {
        m_questionarioDs->Post();
        m_questionarioDs->ApplyChanges();
    }
    transacao.Commit();
    return true;
}

// trap left true lets the navigator go on; setting it false stops the operation.
void TmanPerguntasRespostas::PerguntaBefore(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
        // A pending option edit is cancelled so it is not left attached to the question being
        // replaced by the new one.
        if (TCampoTelas::Editando(m_opcoes))
            m_opcoes->Cancel();
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        // Reports the first missing field and stops the save; focus moves only to a control that
        // can take it, since the data kind group is disabled for list questions.
        auto falha = [&](const QString& mensagem, QWidget* controle) {
            Mensagem(mensagem);
            if (controle->isEnabled() && controle->isVisible())
                controle->setFocus();
            trap = false;
        };
        // Required fields are checked in form order: description, answer object, answer data kind.
        if (TCampoTelas::Texto(m_perguntas, "DESCRICAO").isEmpty())
            falha(QStringLiteral("Obrigatório informar o campo \"Descrição\""), DESCRICAO);
        else if (TCampoTelas::Texto(m_perguntas, "TIPOOBJETO").isEmpty())
            falha(QStringLiteral("Obrigatório informar o campo \"Tipo Objeto para a Resposta\""), rgTipoObjeto);
        else if (TCampoTelas::Texto(m_perguntas, "TIPORESPOSTA").isEmpty())
            falha(QStringLiteral("Obrigatório informar o campo \"Tipo Dados para a Resposta\""), rgTipoResposta);
        else if (TCampoTelas::Editando(m_opcoes))
            m_opcoes->Post();
        break;
    }
    default:
        break;
    }
}

// erroTrans is true when the navigator's transaction failed; confirmation is shown only on
// success.
void TmanPerguntasRespostas::PerguntaAfter(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
        // A new question takes the current questionnaire key, an empty option list and the next
        // order number before the form is shown.
        m_perguntas->FieldByName(QStringLiteral("FK_QUESTIONARIO"))->SetAsLargeInt(m_questionario);
        CarregaOpcoes();
        m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(ProximaSequencia());
        // The guard keeps the tab handler from loading the options a second time for this switch.
        m_mudandoPagina = true;
        pgcPerguntas->setCurrentWidget(tsCadastro);
        m_mudandoPagina = false;
        DESCRICAO->setFocus();
        break;
    case kxNavGravar:
    case kxNavDeletar:
        if (!erroTrans)
            TFinRegistro::Confirma(m_perguntas);
        break;
    default:
        break;
    }
    // Runs after every operation, since it may have changed the editing state of the questions.
    HabilitaOpcoes();
}

// Same rules as the question hook: deletion needs confirmation and an option cannot be saved
// without a description.
void TmanPerguntasRespostas::RespostaBefore(int operation, bool& trap)
{
    if (operation == kxNavDeletar) {
        trap = ConfirmaExclusao();
    } else if (operation == kxNavGravar && TCampoTelas::Texto(m_opcoes, "DESCRICAO").isEmpty()) {
        Mensagem(QStringLiteral("Obrigatório informar o campo \"Descrição da Resposta\""));
        if (DESCRICAORESPOSTA->isEnabled())
            DESCRICAORESPOSTA->setFocus();
        trap = false;
    }
}

void TmanPerguntasRespostas::RespostaAfter(int operation, bool erroTrans)
{
    if (operation == kxNavNovo) {
        // A new option is bound to the question that is current in the master data set.
        m_opcoes->FieldByName(QStringLiteral("FK_PERGUNTA"))->SetValue(m_perguntas->FieldByName(QStringLiteral("PK_PERGUNTA"))->Value());
        DESCRICAORESPOSTA->setFocus();
    } else if ((operation == kxNavGravar || operation == kxNavDeletar) && !erroTrans) {
        TFinRegistro::Confirma(m_opcoes);
    }
}
