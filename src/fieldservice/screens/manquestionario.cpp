#include "manquestionario.h"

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

namespace manquestionario {

QString Texto(TKxDataSet* q, const char* campo)
{
    if (!q->Active() || (q->IsEmpty() && q->State() != dsInsert))
        return QString();
    return TFinRegistro::Texto(q, campo);
}

bool Editando(TKxDataSet* q)
{
    return TFinRegistro::Editando(q);
}

void Commita(TKxDataSet* q)
{
    TFinRegistro::Confirma(q);
}

QGroupBox* Radios(QWidget* pai, const QString& titulo, const QStringList& textos, QButtonGroup*& grupo)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* linha = new QHBoxLayout(caixa);
    grupo = new QButtonGroup(caixa);
    grupo->setExclusive(false);
    for (int i = 0; i < textos.size(); ++i) {
        auto* botao = new QRadioButton(textos.at(i), caixa);
        grupo->addButton(botao, i);
        linha->addWidget(botao);
    }
    linha->addStretch(1);
    return caixa;
}

const QStringList kTiposObjeto = {QStringLiteral("T"), QStringLiteral("L")};
const QStringList kTiposResposta = {QStringLiteral("T"), QStringLiteral("I"), QStringLiteral("D"), QStringLiteral("H"),
                                    QStringLiteral("F")};

} // namespace manquestionario

// --- the questions frame

TmanPerguntasRespostas::TmanPerguntasRespostas(QWidget* parent, TKxDataSet* questionario, TKxDataSet* perguntas,
                                               TKxDataSet* opcoes)
    : QWidget(parent), m_questionarioDs(questionario), m_perguntas(perguntas), m_opcoes(opcoes)
{
    using namespace manquestionario;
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
    rgTipoObjeto = Radios(tsCadastro, QStringLiteral(" Tipo Objeto para a Resposta "),
                          {QStringLiteral("Edição de Texto"), QStringLiteral("Lista de Opções")}, m_tipoObjeto);
    rgTipoResposta = Radios(tsCadastro, QStringLiteral(" Tipo Dados para a Resposta "),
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

    auto escolhe = [this](QButtonGroup* grupo, const QStringList& codigos, const char* campo, int id) {
        KxProtege([&] {
            for (QAbstractButton* b : grupo->buttons())
                b->setChecked(grupo->id(b) == id);
            if (manquestionario::Editando(m_perguntas))
                m_perguntas->FieldByName(QString::fromLatin1(campo))->SetAsString(codigos.at(id));
            AtualizaRadios();
        });
    };
    connect(m_tipoObjeto, &QButtonGroup::idClicked, this,
            [this, escolhe](int id) { escolhe(m_tipoObjeto, manquestionario::kTiposObjeto, "TIPOOBJETO", id); });
    connect(m_tipoResposta, &QButtonGroup::idClicked, this,
            [this, escolhe](int id) { escolhe(m_tipoResposta, manquestionario::kTiposResposta, "TIPORESPOSTA", id); });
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
    connect(pgcPerguntas, &QTabWidget::currentChanged, this, [this](int) {
        if (m_mudandoPagina)
            return;
        KxProtege([&] {
            if (pgcPerguntas->currentWidget() == tsCadastro) {
                CarregaOpcoes();
            } else if (!VoltaParaLista()) {
                m_mudandoPagina = true;
                pgcPerguntas->setCurrentWidget(tsCadastro);
                m_mudandoPagina = false;
            }
        });
    });
    HabilitaOpcoes();
}

TmanPerguntasRespostas::~TmanPerguntasRespostas()
{
    m_dsPerguntas->OnDataChange = nullptr;
    m_dsPerguntas->OnStateChange = nullptr;
}

void TmanPerguntasRespostas::AtualizaRadios()
{
    using namespace manquestionario;
    const QString objeto = Texto(m_perguntas, "TIPOOBJETO");
    const QString resposta = Texto(m_perguntas, "TIPORESPOSTA");
    for (QAbstractButton* b : m_tipoObjeto->buttons())
        b->setChecked(kTiposObjeto.value(m_tipoObjeto->id(b)) == objeto);
    for (QAbstractButton* b : m_tipoResposta->buttons())
        b->setChecked(kTiposResposta.value(m_tipoResposta->id(b)) == resposta);
    // A question answered from a list has no data kind to choose.
    rgTipoResposta->setEnabled(objeto != QLatin1String("L"));
}

void TmanPerguntasRespostas::HabilitaOpcoes()
{
    const bool editando = manquestionario::Editando(m_perguntas);
    for (QWidget* w : {static_cast<QWidget*>(DESCRICAORESPOSTA), static_cast<QWidget*>(APELIDO),
                       static_cast<QWidget*>(TOLERANCIAMINIMA), static_cast<QWidget*>(TOLERANCIAMAXIMA)})
        w->setEnabled(editando);
}

void TmanPerguntasRespostas::CarregaPerguntas()
{
    try {
        pgcPerguntas->setCurrentWidget(tsPerguntas);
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

void TmanPerguntasRespostas::CarregaOpcoes()
{
    if (!m_perguntas->Active())
        return;
    m_opcoes->Close();
    m_opcoes->SetCommandText(QStringLiteral("SELECT * FROM ALLRESPOSTAOPCAO WHERE FK_PERGUNTA = :FK_PERGUNTA"));
    const QString chave = manquestionario::Texto(m_perguntas, "PK_PERGUNTA");
    m_opcoes->SetParamByName(QStringLiteral("FK_PERGUNTA"), chave.isEmpty() ? qint64(-1) : chave.toLongLong());
    m_opcoes->Open();
}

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

void TmanPerguntasRespostas::Reordena()
{
    TmanConsSeqPerguntas dialogo(this, m_questionarioDs, m_perguntas);
    if (ExecutaDialogo)
        ExecutaDialogo(&dialogo);
    else
        dialogo.exec();
    CarregaPerguntas();
}

bool TmanPerguntasRespostas::VoltaParaLista()
{
    const bool editando = manquestionario::Editando(m_perguntas) || manquestionario::Editando(m_opcoes) || manquestionario::Editando(m_questionarioDs);
    if (!editando)
        return true;
    if (Pergunta(QStringLiteral("Informações não foram salvas, atualiza ?")) != IDYES)
        return false;
    TKxTransacao transacao;
    if (manquestionario::Editando(m_opcoes))
        m_opcoes->Post();
    if (manquestionario::Editando(m_perguntas))
        m_perguntas->Post();
    m_perguntas->ApplyChanges();
    if (manquestionario::Editando(m_questionarioDs)) {
        m_questionarioDs->Post();
        m_questionarioDs->ApplyChanges();
    }
    transacao.Commit();
    return true;
}

void TmanPerguntasRespostas::PerguntaBefore(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
        if (manquestionario::Editando(m_opcoes))
            m_opcoes->Cancel();
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        auto falha = [&](const QString& mensagem, QWidget* controle) {
            Mensagem(mensagem);
            if (controle->isEnabled() && controle->isVisible())
                controle->setFocus();
            trap = false;
        };
        if (manquestionario::Texto(m_perguntas, "DESCRICAO").isEmpty())
            falha(QStringLiteral("Obrigatório informar o campo \"Descrição\""), DESCRICAO);
        else if (manquestionario::Texto(m_perguntas, "TIPOOBJETO").isEmpty())
            falha(QStringLiteral("Obrigatório informar o campo \"Tipo Objeto para a Resposta\""), rgTipoObjeto);
        else if (manquestionario::Texto(m_perguntas, "TIPORESPOSTA").isEmpty())
            falha(QStringLiteral("Obrigatório informar o campo \"Tipo Dados para a Resposta\""), rgTipoResposta);
        else if (manquestionario::Editando(m_opcoes))
            m_opcoes->Post();
        break;
    }
    default:
        break;
    }
}

void TmanPerguntasRespostas::PerguntaAfter(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
        m_perguntas->FieldByName(QStringLiteral("FK_QUESTIONARIO"))->SetAsLargeInt(m_questionario);
        CarregaOpcoes();
        m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(ProximaSequencia());
        m_mudandoPagina = true;
        pgcPerguntas->setCurrentWidget(tsCadastro);
        m_mudandoPagina = false;
        DESCRICAO->setFocus();
        break;
    case kxNavGravar:
    case kxNavDeletar:
        if (!erroTrans)
            manquestionario::Commita(m_perguntas);
        break;
    default:
        break;
    }
    HabilitaOpcoes();
}

void TmanPerguntasRespostas::RespostaBefore(int operation, bool& trap)
{
    if (operation == kxNavDeletar) {
        trap = ConfirmaExclusao();
    } else if (operation == kxNavGravar && manquestionario::Texto(m_opcoes, "DESCRICAO").isEmpty()) {
        Mensagem(QStringLiteral("Obrigatório informar o campo \"Descrição da Resposta\""));
        if (DESCRICAORESPOSTA->isEnabled())
            DESCRICAORESPOSTA->setFocus();
        trap = false;
    }
}

void TmanPerguntasRespostas::RespostaAfter(int operation, bool erroTrans)
{
    if (operation == kxNavNovo) {
        m_opcoes->FieldByName(QStringLiteral("FK_PERGUNTA"))->SetValue(m_perguntas->FieldByName(QStringLiteral("PK_PERGUNTA"))->Value());
        DESCRICAORESPOSTA->setFocus();
    } else if ((operation == kxNavGravar || operation == kxNavDeletar) && !erroTrans) {
        manquestionario::Commita(m_opcoes);
    }
}

// --- the reorder dialog

TmanConsSeqPerguntas::TmanConsSeqPerguntas(QWidget* parent, TKxDataSet* questionario, TKxDataSet* perguntas)
    : QDialog(parent), m_questionario(questionario), m_perguntas(perguntas)
{
    setObjectName(QStringLiteral("manConsSeqPerguntas"));
    setWindowTitle(QStringLiteral("Consulta Sequência de Perguntas"));
    auto* dsQuestionario = new TKxDataSource(this);
    dsQuestionario->SetDataSet(m_questionario);
    auto* dsPerguntas = new TKxDataSource(this);
    dsPerguntas->SetDataSet(m_perguntas);
    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QHBoxLayout;
    PK_QUESTIONARIO = TFinRegistro::Edit(this, "PK_QUESTIONARIO", QStringLiteral("Código"), dsQuestionario,
                                         "PK_QUESTIONARIO");
    DESCRICAO = TFinRegistro::Edit(this, "DESCRICAO", QStringLiteral("Nome do Questionário"), dsQuestionario,
                                   "DESCRICAO");
    PK_QUESTIONARIO->SetReadOnly(true);
    DESCRICAO->SetReadOnly(true);
    cabecalho->addWidget(PK_QUESTIONARIO);
    cabecalho->addWidget(DESCRICAO, 1);
    layout->addLayout(cabecalho);
    auto* meio = new QHBoxLayout;
    dbgPerguntas = new TKxDbGrid(this);
    dbgPerguntas->setObjectName(QStringLiteral("dbgPerguntas"));
    dbgPerguntas->SetDataSource(dsPerguntas);
    dbgPerguntas->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("ORDEMPERGUNTA"), QStringLiteral("Ordem"), 60)};
    dbgPerguntas->ColumnsChanged();
    meio->addWidget(dbgPerguntas, 1);
    auto* botoes = new QVBoxLayout;
    auto botao = [this, botoes](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        botoes->addWidget(b);
        return b;
    };
    btnSobe = botao("btnSobe", QStringLiteral("▲"), QStringLiteral("altera a sequência da pergunta de forma ascendente ..."));
    btnDesce = botao("btnDesce", QStringLiteral("▼"), QStringLiteral("altera a sequência da pergunta de forma descendente ..."));
    btnGrava = botao("btnGrava", QStringLiteral("Salvar"), QStringLiteral("salva as alterações das sequências de perguntas ..."));
    botoes->addStretch(1);
    meio->addLayout(botoes);
    layout->addLayout(meio, 1);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("retorna a tela anterior"));
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    connect(btnSobe, &QToolButton::clicked, this, [this] { KxProtege([&] { Sobe(); }); });
    connect(btnDesce, &QToolButton::clicked, this, [this] { KxProtege([&] { Desce(); }); });
    connect(btnGrava, &QToolButton::clicked, this, [this] { KxProtege([&] { Grava(); }); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    Carrega();
}

void TmanConsSeqPerguntas::Carrega()
{
    try {
        if (!m_questionario->Active())
            m_questionario->Open();
        const QString chave = manquestionario::Texto(m_questionario, "PK_QUESTIONARIO");
        m_perguntas->Close();
        m_perguntas->SetCommandText(
            QStringLiteral("SELECT * FROM ALLPERGUNTA WHERE FK_QUESTIONARIO = :FK_QUESTIONARIO ORDER BY ORDEMPERGUNTA"));
        m_perguntas->SetParamByName(QStringLiteral("FK_QUESTIONARIO"), chave.isEmpty() ? qint64(-1) : chave.toLongLong());
        m_perguntas->Open();
        m_perguntas->SetIndexFieldNames(QStringLiteral("ORDEMPERGUNTA"));
    } catch (const EKxError& erro) {
        KxShowMessage(QStringLiteral("Erro na busca das perguntas do questionário !\r\n>> ") + erro.Message());
    }
}

void TmanConsSeqPerguntas::Desce()
{
    if (!m_perguntas->Active() || m_perguntas->IsEmpty() || m_perguntas->RecNo() >= m_perguntas->RecordCount())
        return;
    const TKxBookmark atual = m_perguntas->GetBookmark();
    const int posicao = m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->AsInteger();
    m_perguntas->Next();
    m_perguntas->Edit();
    m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(posicao);
    m_perguntas->Post();
    m_perguntas->GotoBookmark(atual);
    m_perguntas->Edit();
    m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(posicao + 1);
    m_perguntas->Post();
    m_perguntas->GotoBookmark(atual);
}

void TmanConsSeqPerguntas::Sobe()
{
    if (!m_perguntas->Active() || m_perguntas->IsEmpty() || m_perguntas->RecNo() <= 1)
        return;
    const TKxBookmark atual = m_perguntas->GetBookmark();
    const int posicao = m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->AsInteger();
    m_perguntas->Prior();
    m_perguntas->Edit();
    m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(posicao);
    m_perguntas->Post();
    m_perguntas->GotoBookmark(atual);
    m_perguntas->Edit();
    m_perguntas->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->SetAsInteger(posicao - 1);
    m_perguntas->Post();
    m_perguntas->GotoBookmark(atual);
}

void TmanConsSeqPerguntas::Grava()
{
    try {
        m_perguntas->ApplyChanges();
    } catch (const EKxError& erro) {
        KxShowMessage(QStringLiteral("Erro na gravação das informações do questionário !\r\n>> ") + erro.Message());
    }
}

// --- the questionnaire screen

TmanQuestionario::TmanQuestionario(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using TConsulta = TdmMan::TConsulta;
    setObjectName(QStringLiteral("manQuestionario"));
    SetCaption(QStringLiteral("Tema do Questionário"));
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
    ToolNavigator1->SetKxDataSet(qAllQuestionario);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TmanQuestionario::FormActivate()
{
    TFormPadraoSql::FormActivate();
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, lkfQuestionario,
                               QStringLiteral("SELECT PK_QUESTIONARIO as \"Código\", QT.DESCRICAO as \"Questionário\",\n"
                                              "RN.DESCRICAO as \"Regra de Negócio\"\nFROM ALLQUESTIONARIO QT, "
                                              "ALLREGRANEGOCIO RN\nWHERE (QT.FK_REGRANEGOCIO=RN.PK_REGRANEGOCIO)\nORDER "
                                              "BY QT.DESCRICAO"));
}

void TmanQuestionario::closeEvent(QCloseEvent* event)
{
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
    SetDataSetsActive({qAllQuestionario, qAllPergunta, qAllRespostaOpcao}, false);
    if (KxPageControl->currentWidget() != KxPagDados) {
        HabilitaEdicao(false);
        return;
    }
    const qint64 chave = TFinRegistro::ChaveEscolhida(lkfQuestionario);
    qAllQuestionario->SetParamByName(QStringLiteral("PK_QUESTIONARIO"), chave);
    qAllQuestionario->Open();
    fraPerguntas->DefineQuestionario(chave);
    fraPerguntas->CarregaPerguntas();
    HabilitaEdicao(false);
}

bool TmanQuestionario::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanQuestionario::ValidaDados()
{
    auto falha = [](const QString& mensagem, QWidget* controle) {
        Mensagem(mensagem);
        if (controle->isEnabled() && controle->isVisible())
            controle->setFocus();
        return false;
    };
    if (manquestionario::Texto(qAllQuestionario, "FK_REGRANEGOCIO").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Regra de Negócio\""), FK_REGRANEGOCIO);
    if (manquestionario::Texto(qAllQuestionario, "PK_QUESTIONARIO").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Código do Questionário\""), PK_QUESTIONARIO);
    if (manquestionario::Texto(qAllQuestionario, "DESCRICAO").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Descrição\""), DESCRICAO);
    return true;
}

void TmanQuestionario::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavDeletar)
        trap = Pergunta(QStringLiteral("Confirma Exclusão?")) == IDYES;
    else if (operation == kxNavGravar && manquestionario::Editando(qAllQuestionario))
        trap = ValidaDados();
}

void TmanQuestionario::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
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
        fraPerguntas->btnReordenar->setEnabled(false);
        fraPerguntas->pgcPerguntas->setCurrentWidget(fraPerguntas->tsPerguntas);
        if (!erroTrans)
            manquestionario::Commita(qAllQuestionario);
        PanelEdit->setEnabled(manquestionario::Editando(qAllQuestionario));
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}
