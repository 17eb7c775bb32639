/*
 * Screen for a technical call. A search page lists the session company's calls, and the data page
 * edits one call through a TManChamadoTecnico, which owns the OS data set and does the opening,
 * saving, deleting and checks. Toolbar operations are caught in ToolNavigator1BeforeManagerRec and
 * routed to that object instead of the navigator's own record handling. Every handler runs inside
 * Protegido, which shows an error and focuses the field that was refused. m_numero holds the call
 * shown on the data page, with -1 for none, and leaving that page closes the data set.
 */
#include "manchamadotecnico.h"

#include "campotelas.h"
#include "chamadotecnico.h"
#include "dm.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manconslocalservico.h"
#include "msgstack.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Read-only edit for a value shown beside the bound fields; its hint text appears only while it is
// empty.
QLineEdit* Exibe(QWidget* pai, const char* nome, const QString& dica)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setPlaceholderText(dica);
    e->setReadOnly(true);
    return e;
}

// The maintenance screen on the order, through the message stack.
void ManutencaoDaOS(qint64 os)
{
    // A missing DM() and a missing action end in the same error. Protegido shows that error
    // without its leading '-'.
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actManOSManutencao")) : nullptr;
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de ordem de serviço de manutenção não está disponível."));
    // The message is pushed before the action fires, so it is already waiting when the action
    // opens the maintenance screen.
    DM()->MsgStack()->Push(nullptr, QStringLiteral("manOSManutencao"), {QStringLiteral("CADASTROOS"), os});
    acao->trigger();
}

} // namespace

// Lays the bound edits and the shown-only edits out on a five-row grid over dsOS, then wires each
// edit's editingFinished to a step of the call object. AbreManutencao and EscolheEndereco are
// given their working defaults here.
TmanChamadoTecnico::TmanChamadoTecnico(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_chamado(std::make_unique<TManChamadoTecnico>())
{
    setObjectName(QStringLiteral("manChamadoTecnico"));
    SetCaption(QStringLiteral("Chamado Técnico"));
    AbreManutencao = &ManutencaoDaOS;
    EscolheEndereco = [this](qint64 cliente) { return TmanConsEnderecosForn::Executa(cliente, this); };
    dsOS = new TKxDataSource(this);
    dsOS->SetDataSet(m_chamado->OS());

    // The search returns the order number column, which KxPageControlChange reads back when the
    // data page is entered.
    lkfChamadoTecnico = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("lkfChamadoTecnico"));
    lkfChamadoTecnico->ReturnFromField = QStringLiteral("Ordem Serviço");

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    pnlEdicao = new QWidget(KxPagDados);
    pnlEdicao->setObjectName(QStringLiteral("pnlEdicao"));
    pagina->addWidget(pnlEdicao);
    auto* g = new QGridLayout(pnlEdicao);
    // The same name is passed as the widget name and as the field of dsOS. A name here must
    // therefore match an OS column.
    auto edit = [&](const char* nome, const QString& caption) {
        return TFinRegistro::Edit(pnlEdicao, nome, caption, dsOS, nome);
    };
    PK_OS = edit("PK_OS", QStringLiteral("Nro. Chamado"));
    DATAABERTURA = edit("DATAABERTURA", QStringLiteral("Data Abertura"));
    HORAABERTURA = edit("HORAABERTURA", QStringLiteral("Hora"));
    DATAFECHAMENTO = edit("DATAFECHAMENTO", QStringLiteral("Data Fechamento"));
    HORAFECHAMENTO = edit("HORAFECHAMENTO", QStringLiteral("Hora"));
    FK_EQUIPAMENTO = edit("FK_EQUIPAMENTO", QStringLiteral("Equipamento"));
    ERROCODIGO = edit("ERROCODIGO", QStringLiteral("Código do Erro"));
    DESCRICAODEFEITO = edit("DESCRICAODEFEITO", QStringLiteral("Motivo do Chamado"));
    FK_CLIFOR = edit("FK_CLIFOR", QStringLiteral("Código do Cliente"));
    SOLICITANTE = edit("SOLICITANTE", QStringLiteral("Solicitante"));
    LOCALSERVICO = edit("LOCALSERVICO", QStringLiteral("Endereço do Chamado"));
    FK_CONTRATOSERVICO = edit("FK_CONTRATOSERVICO", QStringLiteral(" Contrato"));
    CONTATO = edit("CONTATO", QStringLiteral("Contato"));
    // These four stay untypable even while the panel is enabled for editing.
    for (TLabelDBEdit* e : {PK_OS, DATAFECHAMENTO, HORAFECHAMENTO, CONTATO})
        e->SetReadOnly(true);
    edTipo = Exibe(pnlEdicao, "edTipo", QStringLiteral("Tipo"));
    edModelo = Exibe(pnlEdicao, "edModelo", QStringLiteral("Modelo Máquina"));
    edSerie = Exibe(pnlEdicao, "edSerie", QStringLiteral("Série"));
    edIdentificacao = Exibe(pnlEdicao, "edIdentificacao", QStringLiteral("Identificação Interna"));
    edTelefone = Exibe(pnlEdicao, "edTelefone", QStringLiteral("Telefone"));
    edRamal = Exibe(pnlEdicao, "edRamal", QStringLiteral("Ramal"));
    edFax = Exibe(pnlEdicao, "edFax", QStringLiteral("Fax"));
    g->addWidget(PK_OS, 0, 0);
    g->addWidget(DATAABERTURA, 0, 1);
    g->addWidget(HORAABERTURA, 0, 2);
    g->addWidget(DATAFECHAMENTO, 0, 3);
    g->addWidget(HORAFECHAMENTO, 0, 4);
    g->addWidget(FK_EQUIPAMENTO, 1, 0);
    g->addWidget(edTipo, 1, 1);
    g->addWidget(edModelo, 1, 2);
    g->addWidget(edSerie, 1, 3);
    g->addWidget(edIdentificacao, 1, 4);
    g->addWidget(ERROCODIGO, 2, 0);
    g->addWidget(DESCRICAODEFEITO, 2, 1, 1, 4);
    g->addWidget(FK_CLIFOR, 3, 0);
    g->addWidget(SOLICITANTE, 3, 1);
    g->addWidget(LOCALSERVICO, 3, 2, 1, 2);
    g->addWidget(FK_CONTRATOSERVICO, 3, 4);
    btnEnderecos = new QPushButton(QStringLiteral("..."), pnlEdicao);
    btnEnderecos->setObjectName(QStringLiteral("btnEnderecos"));
    btnEnderecos->setToolTip(QStringLiteral("consulta outros endereços do cliente"));
    g->addWidget(btnEnderecos, 3, 5);
    g->addWidget(CONTATO, 4, 0);
    g->addWidget(edTelefone, 4, 1);
    g->addWidget(edRamal, 4, 2);
    g->addWidget(edFax, 4, 3);
    btnOrdemServico = new QPushButton(QStringLiteral("Ordem de Serviço"), KxPagDados);
    btnOrdemServico->setToolTip(QStringLiteral("acessar Ordem de Serviço"));
    pagina->addWidget(btnOrdemServico);

    connect(btnOrdemServico, &QPushButton::clicked, this, [this] { Protegido([&] { AbreOrdemServico(); }); });
    connect(btnEnderecos, &QPushButton::clicked, this, [this] { Protegido([&] { OutrosEnderecos(); }); });
    connect(FK_EQUIPAMENTO, &QLineEdit::editingFinished, this, [this] { Protegido([&] { MostraEquipamento(); }); });
    // A client change counts only in edit. It refreshes the service address, then the shown
    // contact, then the client's last contract, in that order.
    connect(FK_CLIFOR, &QLineEdit::editingFinished, this, [this] {
        Protegido([&] {
            if (!m_chamado->EmEdicao())
                return;
            m_chamado->PreencheLocalServico();
            MostraContato();
            m_chamado->UltimoContrato();
        });
    });
    // The address is enabled again first. A contract of 0 or none shows a message and moves the
    // focus to the address. A contract the call object reports as changed locks the address
    // instead.
    connect(FK_CONTRATOSERVICO, &QLineEdit::editingFinished, this, [this] {
        Protegido([&] {
            LOCALSERVICO->setEnabled(true);
            if (TCampoTelas::Texto(m_chamado->OS(), "FK_CONTRATOSERVICO").toLongLong() <= 0) {
                Mensagem(QStringLiteral(" Não foi encontrado contrato para este cliente."));
                LOCALSERVICO->setFocus();
                return;
            }
            if (m_chamado->ContratoAlterado())
                LOCALSERVICO->setEnabled(false);
        });
    });
}

TmanChamadoTecnico::~TmanChamadoTecnico() = default;

// EKxAbort is swallowed with no message. EKxError shows its text with one leading '-' dropped,
// then focuses the child whose object name CampoRecusa returns, but only if that child exists and
// is enabled. Any other exception passes through unchanged.
void TmanChamadoTecnico::Protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
        const QString campo = m_chamado->CampoRecusa();
        if (QWidget* w = campo.isEmpty() ? nullptr : findChild<QWidget*>(campo); w && w->isEnabled())
            w->setFocus();
    }
}

// The form opens on the search page with editing off. A failure while preparing the questionnaire
// is shown but does not stop the form being created.
void TmanChamadoTecnico::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_chamado->OS());
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    Protegido([&] { m_chamado->PreparaQuestionario(); });
    HabilitaEdicao(false);
}

void TmanChamadoTecnico::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The company key is pasted as a number in place of :PK_EMPRESAS; for example, session company
    // 3 makes the filter read '=3'.
    QString sql = TManChamadoTecnico::SqlPesquisa();
    sql.replace(QStringLiteral(":PK_EMPRESAS"), QString::number(TFinRegistro::EmpresaDaSessao()));
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, lkfChamadoTecnico, sql);
}

void TmanChamadoTecnico::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    // Only a message whose first parameter is CONSULTACHAMADOTECNICO, in any case, and that
    // carries a second parameter is handled. The number goes into m_numero, the search tab is
    // hidden, and the data page is made active.
    if (params.size() < 2 || params[0].toString().toUpper() != QLatin1String("CONSULTACHAMADOTECNICO"))
        return;
    m_numero = params[1].toLongLong();
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
}

// A refused close keeps the form open. Otherwise any pending edit of the call is dropped before
// the base close runs.
void TmanChamadoTecnico::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    m_chamado->Cancela();
    TFormPadraoSql::closeEvent(event);
}

void TmanChamadoTecnico::HabilitaEdicao(bool sim)
{
    pnlEdicao->setEnabled(sim);
    // The order button is usable only outside edit, and only once the call has a key above 0.
    btnOrdemServico->setEnabled(!sim && m_chamado->Chave() > 0);
    // Editing always starts with the address enabled, which undoes a lock left by a changed
    // contract.
    if (sim)
        LOCALSERVICO->setEnabled(true);
}

void TmanChamadoTecnico::LimpaExibicao()
{
    for (QLineEdit* e : {edTipo, edModelo, edSerie, edIdentificacao, edTelefone, edRamal, edFax})
        e->clear();
}

void TmanChamadoTecnico::MostraEquipamento()
{
    for (QLineEdit* e : {edTipo, edModelo, edSerie, edIdentificacao})
        e->clear();
    // With no equipment there is no lookup, and the four shown fields stay cleared.
    const QString equipamento = TCampoTelas::Texto(m_chamado->OS(), "FK_EQUIPAMENTO");
    if (equipamento.isEmpty())
        return;
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT TIPO, MODELOMAQUINA, SERIE, IDENTIFICACAOINTERNA FROM "
                                                     "MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :E"),
                                      {{QStringLiteral("E"), equipamento}});
    // An unknown code leaves the fields empty. Otherwise the columns fill them in SELECT order:
    // type, model, serial and internal identification.
    if (!linhas.isEmpty()) {
        QLineEdit* const campos[] = {edTipo, edModelo, edSerie, edIdentificacao};
        for (int i = 0; i < 4; ++i)
            campos[i]->setText(kxsql::Text(linhas.first().value(i)).trimmed());
    }
    // Only in edit does the call object also take up the contract of the equipment just shown.
    if (m_chamado->EmEdicao())
        m_chamado->ContratoDoEquipamento();
}

void TmanChamadoTecnico::MostraContato()
{
    const TContatoChamado c = m_chamado->MostraContato();
    edTelefone->setText(c.Telefone);
    edRamal->setText(c.Ramal);
    edFax->setText(c.Fax);
}

// Loads the call by number and refreshes every shown value. The panel is left read-only.
void TmanChamadoTecnico::AbreChamado(qint64 os)
{
    m_numero = os;
    m_chamado->Abre(os);
    LimpaExibicao();
    MostraEquipamento();
    MostraContato();
    HabilitaEdicao(false);
}

void TmanChamadoTecnico::OutrosEnderecos()
{
    // A client code that is blank or not a number reads as 0 and does nothing, and so does a call
    // that is not in edit. A chosen address of 0 is ignored.
    const qint64 cliente = TCampoTelas::Texto(m_chamado->OS(), "FK_CLIFOR").toLongLong();
    if (cliente <= 0 || !m_chamado->EmEdicao())
        return;
    if (const qint64 endereco = EscolheEndereco(cliente); endereco > 0)
        m_chamado->PreencheLocalServico(endereco);
}

// After the maintenance screen's action runs, the call is reloaded by m_numero so the page
// reflects its current state.
void TmanChamadoTecnico::AbreOrdemServico()
{
    if (m_chamado->Chave() <= 0)
        return;
    AbreManutencao(m_chamado->Chave());
    AbreChamado(m_numero);
}

// Leaving the data page forgets the call and closes the OS data set. Entering it uses m_numero
// when it is above 0, as set by a message or a save. Otherwise it takes the search's chosen order
// number, and a blank or non-numeric choice gives -1.
void TmanChamadoTecnico::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_numero = -1;
        m_chamado->OS()->Close();
        return;
    }
    if (m_numero <= 0) {
        bool ok = false;
        const qint64 escolhido =
            lkfChamadoTecnico->GetFieldValue(QStringLiteral("Ordem Serviço")).trimmed().toLongLong(&ok);
        m_numero = ok ? escolhido : -1;
    }
    Protegido([&] { AbreChamado(m_numero); });
}

bool TmanChamadoTecnico::KxPageControlChanging()
{
    // The page may change only when both the base check and the pending-edit check allow it.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

// The base handler runs first, and this handler takes over only when the base leaves trap set.
// Clearing trap keeps the navigator from doing its own record work, and the default branch sets it
// back for operations not listed.
void TmanChamadoTecnico::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    // The call keeps its own transaction, with the machine's situation.
    trap = false;
    Protegido([&] {
        switch (operation) {
        case kxNavNovo:
            m_chamado->Novo();
            // The shown number follows whatever key the new call has been given.
            m_numero = m_chamado->Chave();
            LimpaExibicao();
            HabilitaEdicao(true);
            btnOrdemServico->setEnabled(false);
            DATAABERTURA->setFocus();
            break;
        case kxNavEditar:
            m_chamado->Edita();
            HabilitaEdicao(true);
            DATAABERTURA->setFocus();
            break;
        case kxNavDeletar:
            // The validation runs before the question, so a refused delete never asks. A No answer
            // returns with the call untouched.
            m_chamado->ValidaExclusao();
            if (Pergunta(QStringLiteral("Confirma \"exclusão\" desta Ordem de Serviço ?")) != IDYES)
                return;
            m_chamado->Exclui();
            // Told once the call is gone, not before.
            Mensagem(QStringLiteral("Exclusão Realizada !"), 1);
            m_numero = -1;
            LimpaExibicao();
            HabilitaEdicao(false);
            break;
        case kxNavGravar: {
            // Grava asks its yes/no questions through the callback. A false result means nothing
            // was stored, and the panel stays enabled.
            const bool gravou = m_chamado->Grava([](const QString& pergunta) { return Pergunta(pergunta) == IDYES; });
            if (!gravou)
                return;
            // The stored call's key becomes the shown number; for example, key 512 makes the
            // message read 'Ordem de Serviço [512]'.
            m_numero = m_chamado->Chave();
            HabilitaEdicao(false);
            Mensagem(QStringLiteral("Chamado Técnico Realizado !\r\nOrdem de Serviço [%1] gerada com Sucesso !")
                         .arg(m_numero),
                     1);
            break;
        }
        case kxNavCancelar:
            m_chamado->Cancela();
            HabilitaEdicao(false);
            break;
        default:
            // Any other operation is handed back to the navigator to handle.
            trap = true;
            break;
        }
    });
}
