/*
 * Maintains the model tables linked to system kSistema and model type kTipoModelo: their fields,
 * and the systems and model types each table is linked to. The search page lists those tables
 * through LookUpForm1. The data page opens qModelo and its three details (fields, system links and
 * type links) by PK_MODELO, all from a TDmGeraMod the screen creates. Links are edited in two
 * pairs of TListaTroca lists, where items move between "current" and "available". PreencheListas
 * fills the lists from the details, and after the table is saved, GravaRelacoes deletes every link
 * row and inserts one row for each current item. Fields are edited in the grid through tnCampos,
 * as a detail of qModelo.
 */
#include "mantabelascampos.h"

#include "dmgeramod.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbcheckboxcustom.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace mantabelascampos {

// The system and the model type whose tables the screen keeps.
constexpr int kSistema = 2;
// Both values go into the search query and into qModelo's parameters.
constexpr int kTipoModelo = 1;

// A labelled edit bound to one field of fonte, with its caption set.
TLabelDBEdit* Edit(QWidget* pai, TKxDataSource* fonte, const char* nome, const char* campo, const QString& caption)
{
    auto* e = new TLabelDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->SetCaption(caption);
    return e;
}

QAction* Acao(QObject* dono, const char* nome, const QString& texto, const std::function<void()>& executa)
{
    auto* acao = new QAction(texto, dono);
    acao->setObjectName(QString::fromLatin1(nome));
    // The handler is copied into the connection and runs inside KxProtege each time the action
    // fires.
    QObject::connect(acao, &QAction::triggered, dono, [executa] { KxProtege(executa); });
    return acao;
}

QToolButton* Botao(QWidget* pai, QAction* acao)
{
    auto* botao = new QToolButton(pai);
    botao->setDefaultAction(acao);
    return botao;
}

TKxConnection* ConexaoDe(TKxDataSet* dataSet)
{
    // A dataset with no connection of its own uses the default connection.
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

// A pair of lists with the four moves between them, in a group box.
QGroupBox* Par(QWidget* pai, const char* nome, const QString& titulo, TListaTroca* atuais, const QString& tituloAtuais,
               TListaTroca* disponiveis, const QString& tituloDisponiveis, const QList<QAction*>& acoes)
{
    // The lists are moved into the group. The grid has three columns: current on the left, the
    // move buttons in the middle and available on the right.
    auto* grupo = new QGroupBox(titulo, pai);
    grupo->setObjectName(QString::fromLatin1(nome));
    atuais->setParent(grupo);
    disponiveis->setParent(grupo);
    auto* grade = new QGridLayout(grupo);
    grade->addWidget(new QLabel(tituloAtuais, grupo), 0, 0);
    grade->addWidget(new QLabel(tituloDisponiveis, grupo), 0, 2);
    grade->addWidget(atuais, 1, 0);
    auto* botoes = new QVBoxLayout;
    botoes->addStretch(1);
    for (QAction* acao : acoes)
        botoes->addWidget(Botao(grupo, acao));
    botoes->addStretch(1);
    grade->addLayout(botoes, 1, 1);
    grade->addWidget(disponiveis, 1, 2);
    return grupo;
}

// Fills a pair from the rows of the whole list (key at column chave, text at
// column texto) and the keys the model holds.
void Preenche(TListaTroca* atuais, TListaTroca* disponiveis, TKxDataSet* todos, const QString& chave,
              const QString& texto, const QVector<qint64>& doModelo)
{
    atuais->clear();
    disponiveis->clear();
    if (!todos->Active())
        return;
    const int iChave = todos->FieldByName(chave)->Index();
    const int iTexto = todos->FieldByName(texto)->Index();
    // For example, take rows with keys 1, 2 and 3 and doModelo {2}: key 2 goes to atuais, and keys
    // 1 and 3 go to disponiveis.
    for (int i = 0; i < todos->RecordCount(); ++i) {
        const qint64 valor = todos->ValueAt(i, iChave).toLongLong();
        const QString nome = todos->ValueAt(i, iTexto).toString().trimmed();
        (doModelo.contains(valor) ? atuais : disponiveis)->Adiciona(nome, valor);
    }
}

// Every key in the column, in row order; an empty vector while the dataset is closed.
QVector<qint64> ChavesDe(TKxDataSet* dataSet, const QString& campo)
{
    QVector<qint64> chaves;
    // A closed dataset yields no keys, so all its items count as available.
    if (!dataSet->Active())
        return chaves;
    const int indice = dataSet->FieldByName(campo)->Index();
    for (int i = 0; i < dataSet->RecordCount(); ++i)
        chaves << dataSet->ValueAt(i, indice).toLongLong();
    return chaves;
}

} // namespace mantabelascampos

namespace mtc = mantabelascampos;

// --- the lists of a pair

TListaTroca::TListaTroca(QWidget* parent) : QListWidget(parent)
{
    // Drag and drop is enabled here, but the drag events accept only the partner list as the
    // source.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // With sorting on, both filled and moved items are kept in text order.
    setSortingEnabled(true);
    // A double-click selects only that item, and the partner pulls the selection, so the item
    // moves to the other list.
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!Par || !item)
            return;
        clearSelection();
        item->setSelected(true);
        Par->TrazDoPar(false);
    });
}

void TListaTroca::Adiciona(const QString& texto, qint64 chave)
{
    auto* item = new QListWidgetItem(texto);
    // The database key rides in Qt::UserRole; Chaves and GravaRelacoes read it back.
    item->setData(Qt::UserRole, chave);
    addItem(item);
}

QVector<qint64> TListaTroca::Chaves() const
{
    QVector<qint64> chaves;
    for (int i = 0; i < count(); ++i)
        chaves << item(i)->data(Qt::UserRole).toLongLong();
    return chaves;
}

void TListaTroca::TrazDoPar(bool todos)
{
    if (!Par)
        return;
    QList<QListWidgetItem*> itens;
    // Items are collected before any is taken, because takeItem shifts the later rows and removing
    // them inside the index loop would skip some.
    for (int i = 0; i < Par->count(); ++i)
        if (todos || Par->item(i)->isSelected())
            itens << Par->item(i);
    if (itens.isEmpty())
        return;
    // After the move, only the items that just arrived are selected here.
    clearSelection();
    for (QListWidgetItem* item : itens) {
        Par->takeItem(Par->row(item));
        addItem(item);
        item->setSelected(true);
    }
    // OnMudou is called only when at least one item moved.
    if (OnMudou)
        OnMudou();
}

void TListaTroca::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags from the partner are accepted, so items cannot be dropped within the same list or
    // from other widgets.
    if (Par && event->source() == Par)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListaTroca::dragMoveEvent(QDragMoveEvent* event)
{
    if (Par && event->source() == Par)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListaTroca::dropEvent(QDropEvent* event)
{
    if (!Par || event->source() != Par) {
        event->ignore();
        return;
    }
    // The items are moved here; the source is told a copy, so it removes nothing itself.
    TrazDoPar(false);
    // The partner's selected items are the ones being dragged, so TrazDoPar(false) moves exactly
    // them.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// --- the screen

QString TmanTabelasCampos::SqlPesquisa()
{
    // Only tables linked to both system 2 and model type 1 are listed, for example "B.FK_SISTEMAS
    // = 2 AND C.FK_MODELOTIPO = 1". A table without both links does not appear in the search.
    // PK_MODELO is the value ChaveEscolhida reads, and CODIGO repeats it for display.
    return QStringLiteral("SELECT A.PK_MODELO, A.NOMETABELA AS TABELA, A.PK_MODELO AS CODIGO FROM MODMODELO A, "
                          "MODMODELOSISTEMAS B, MODMODELORELTIPO C WHERE A.PK_MODELO = B.FK_MODELO AND "
                          "A.PK_MODELO = C.FK_MODELO AND B.FK_SISTEMAS = %1 AND C.FK_MODELOTIPO = %2 "
                          "ORDER BY A.NOMETABELA")
        .arg(mtc::kSistema)
        .arg(mtc::kTipoModelo);
}

TmanTabelasCampos::TmanTabelasCampos(QWidget* parent) : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("manTabelasCampos"));
    SetCaption(QString::fromUtf8("Manutenção de Tabelas e Campos"));
    // The module is parented to the screen, so it lives as long as the screen does.
    DmGeraMod = new TDmGeraMod(this);
    qModelo = DmGeraMod->qModelo;
    qModeloCampo = DmGeraMod->qModeloCampo;
    dsModelo = new TKxDataSource(this);
    dsModelo->SetDataSet(qModelo);
    dsModeloCampo = new TKxDataSource(this);
    dsModeloCampo->SetDataSet(qModeloCampo);

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({SqlPesquisa()});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,TABELA");
    LookUpForm1->TitulosColunas = QString::fromUtf8("CODIGO\"Código\",TABELA\"Tabela\"");
    LookUpForm1->ReturnFromField = QStringLiteral("PK_MODELO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    auto* dados = new QWidget(KxPagDados);
    auto* coluna = new QVBoxLayout(dados);
    coluna->setContentsMargins(0, 0, 0, 0);

    pnlTabela = new QGroupBox(QStringLiteral(" Tabela "), dados);
    pnlTabela->setObjectName(QStringLiteral("pnlTabela"));
    // Each caption stands above its edit: room above the first row and between the rows.
    auto* formTabela = new QGridLayout(pnlTabela);
    formTabela->setContentsMargins(8, 24, 8, 8);
    formTabela->setVerticalSpacing(22);
    ldbTabelaBanco = mtc::Edit(pnlTabela, dsModelo, "ldbTabelaBanco", "TABELABANCO", QStringLiteral("Nome da Tabela:"));
    ldbNomeTabela = mtc::Edit(pnlTabela, dsModelo, "ldbNomeTabela", "NOMETABELA", QStringLiteral("Nome Usual"));
    ldbCampoCondicao = mtc::Edit(pnlTabela, dsModelo, "ldbCampoCondicao", "CAMPOCONDICAO", QStringLiteral("Campo p/Filtro:"));
    ldbValorCondicao =
        mtc::Edit(pnlTabela, dsModelo, "ldbValorCondicao", "VALORCONDICAO", QString::fromUtf8("Condição do Filtro:"));
    formTabela->addWidget(ldbTabelaBanco, 0, 0);
    formTabela->addWidget(ldbNomeTabela, 0, 1);
    formTabela->addWidget(ldbCampoCondicao, 1, 0);
    formTabela->addWidget(ldbValorCondicao, 1, 1);
    coluna->addWidget(pnlTabela);

    auto* pares = new QHBoxLayout;
    lstSistemasAtuais = new TListaTroca(dados);
    lstSistemasAtuais->setObjectName(QStringLiteral("lstSistemasAtuais"));
    lstSistemasDisponiveis = new TListaTroca(dados);
    lstSistemasDisponiveis->setObjectName(QStringLiteral("lstSistemasDisponiveis"));
    // Each list names the other as its partner; TrazDoPar and the drag checks rely on this
    // cross-link.
    lstSistemasAtuais->Par = lstSistemasDisponiveis;
    lstSistemasDisponiveis->Par = lstSistemasAtuais;
    // Each action pulls into a list from its partner: "<" moves the selected available systems
    // into the current list, and ">" moves the selected current systems out of it.
    actIncluiSistema = mtc::Acao(this, "actIncluiSistema", QStringLiteral("<"), [this] { lstSistemasAtuais->TrazDoPar(false); });
    actIncluiTodosSistemas =
        mtc::Acao(this, "actIncluiTodosSistemas", QStringLiteral("<<"), [this] { lstSistemasAtuais->TrazDoPar(true); });
    actRetiraSistema =
        mtc::Acao(this, "actRetiraSistema", QStringLiteral(">"), [this] { lstSistemasDisponiveis->TrazDoPar(false); });
    actRetiraTodosSistemas =
        mtc::Acao(this, "actRetiraTodosSistemas", QStringLiteral(">>"), [this] { lstSistemasDisponiveis->TrazDoPar(true); });
    pnlSistemas = mtc::Par(dados, "pnlSistemas", QStringLiteral(" Sistemas "), lstSistemasAtuais,
                      QStringLiteral("Sistemas Atuais"), lstSistemasDisponiveis, QString::fromUtf8("Sistemas Disponíveis"),
                      {actIncluiSistema, actIncluiTodosSistemas, actRetiraSistema, actRetiraTodosSistemas});
    pares->addWidget(pnlSistemas);

    lstModelosAtuais = new TListaTroca(dados);
    lstModelosAtuais->setObjectName(QStringLiteral("lstModelosAtuais"));
    lstModelosDisponiveis = new TListaTroca(dados);
    lstModelosDisponiveis->setObjectName(QStringLiteral("lstModelosDisponiveis"));
    lstModelosAtuais->Par = lstModelosDisponiveis;
    lstModelosDisponiveis->Par = lstModelosAtuais;
    actIncluiModelo = mtc::Acao(this, "actIncluiModelo", QStringLiteral("<"), [this] { lstModelosAtuais->TrazDoPar(false); });
    actIncluiTodosModelos =
        mtc::Acao(this, "actIncluiTodosModelos", QStringLiteral("<<"), [this] { lstModelosAtuais->TrazDoPar(true); });
    actRetiraModelo =
        mtc::Acao(this, "actRetiraModelo", QStringLiteral(">"), [this] { lstModelosDisponiveis->TrazDoPar(false); });
    actRetiraTodosModelos =
        mtc::Acao(this, "actRetiraTodosModelos", QStringLiteral(">>"), [this] { lstModelosDisponiveis->TrazDoPar(true); });
    pnlTipos = mtc::Par(dados, "pnlTipos", QStringLiteral(" Modelos "), lstModelosAtuais, QStringLiteral("Modelos Atuais"),
                   lstModelosDisponiveis, QString::fromUtf8("Modelos Disponíveis"),
                   {actIncluiModelo, actIncluiTodosModelos, actRetiraModelo, actRetiraTodosModelos});
    pares->addWidget(pnlTipos);
    coluna->addLayout(pares);
    // Every move updates which of the eight buttons are usable.
    for (TListaTroca* lista : {lstSistemasAtuais, lstSistemasDisponiveis, lstModelosAtuais, lstModelosDisponiveis})
        lista->OnMudou = [this] { AtualizaAcoesListas(); };

    tnCampos = new TKxToolNavigator(dados);
    tnCampos->setObjectName(QStringLiteral("tnCampos"));
    coluna->addWidget(tnCampos);
    dbgCampos = new TKxDbGrid(dados);
    dbgCampos->setObjectName(QStringLiteral("dbgCampos"));
    dbgCampos->SetDataSource(dsModeloCampo);
    const auto somenteLeitura = &TKxDbGridColumn::SomenteLeitura;
    dbgCampos->Columns() = {somenteLeitura(QStringLiteral("CAMPOBANCO"), QStringLiteral("Nome do Campo"), 200),
                            somenteLeitura(QStringLiteral("NOMECAMPO"), QStringLiteral("Nome Usual"), 260),
                            somenteLeitura(QStringLiteral("CAMPOLOOP"), QStringLiteral("Campo Loop?"), 90)};
    dbgCampos->ColumnsChanged();
    dbgCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // CAMPOLOOP shows "Sim" for S in any case, and "Não" for anything else, including an empty
    // value.
    dbgCampos->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && column.FieldName == QLatin1String("CAMPOLOOP"))
            text = field->AsString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("Sim")
                       : QString::fromUtf8("Não");
    };
    coluna->addWidget(dbgCampos, 1);

    pnlCampo = new QGroupBox(QStringLiteral(" Campo "), dados);
    pnlCampo->setObjectName(QStringLiteral("pnlCampo"));
    auto* campo = new QHBoxLayout(pnlCampo);
    campo->setContentsMargins(8, 24, 8, 8);
    ldbCampoBanco = mtc::Edit(pnlCampo, dsModeloCampo, "ldbCampoBanco", "CAMPOBANCO", QStringLiteral("Nome do Campo:"));
    ldbNomeCampo = mtc::Edit(pnlCampo, dsModeloCampo, "ldbNomeCampo", "NOMECAMPO", QStringLiteral("Nome Usual:"));
    chkCampoLoop = new TKxDbCheckBoxCustom(pnlCampo);
    chkCampoLoop->setObjectName(QStringLiteral("chkCampoLoop"));
    chkCampoLoop->setText(QStringLiteral("Campo Loop?"));
    // The check box writes S or N into CAMPOLOOP.
    chkCampoLoop->SetValueChecked(QStringLiteral("S"));
    chkCampoLoop->SetValueUnchecked(QStringLiteral("N"));
    chkCampoLoop->SetDataSource(dsModeloCampo);
    chkCampoLoop->SetDataField(QStringLiteral("CAMPOLOOP"));
    campo->addWidget(ldbCampoBanco, 1);
    campo->addWidget(ldbNomeCampo, 1);
    campo->addWidget(chkCampoLoop);
    coluna->addWidget(pnlCampo);

    if (QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados))
        pagina->addWidget(dados);
}

TmanTabelasCampos::~TmanTabelasCampos() = default;

void TmanTabelasCampos::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qModelo);
    tnCampos->SetKxDataSet(qModeloCampo);
    // The fields follow the table's edit and are saved with it.
    tnCampos->SetDataSetDBMestre(qModelo);
    tnCampos->ActionCommit = false;
    for (int botao : {nbPrimeiro, nbAnterior, nbProximo, nbUltimo})
        tnCampos->Buttons(botao)->setVisible(false);
    // Unlike the layout screen's detail, tnCampos has checks before each operation as well as
    // after it.
    tnCampos->OnBeforeManagerRec = [this](int operation, bool& trap) { CamposBeforeManagerRec(operation, trap); };
    tnCampos->OnAfterManagerRec = [this](int operation, bool) { CamposAfterManagerRec(operation); };
    // The model type list is opened once here; PreencheListas reopens it only if it has been
    // closed.
    KxProtege([this] { DmGeraMod->qModeloTipo->Open(); });
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    // The screen starts with every edit panel locked and the move buttons set by the empty lists.
    HabilitaEdicao(false);
    pnlCampo->setEnabled(false);
    AtualizaAcoesListas();
}

void TmanTabelasCampos::FormActivate()
{
    TFormPadraoSql::FormActivate();
    KxProtege([&] {
        // The first activation runs the search. Later activations re-run Search on the existing
        // form, so the list reflects changes made on the data page. If that form is gone, Execute
        // runs again.
        if (!m_pesquisaCriada || !LookUpForm1->Form()) {
            m_pesquisaCriada = true;
            LookUpForm1->Execute();
        } else {
            LookUpForm1->Form()->Search();
        }
    });
}

void TmanTabelasCampos::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // The module's connection is cleared before the base close.
    DmGeraMod->SetConnection(nullptr);
    TFormPadraoSql::closeEvent(event);
}

QString TmanTabelasCampos::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("PK_MODELO")).trimmed();
    // "-1" stands in when no row is chosen, so the queries get a number instead of an empty value.
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TmanTabelasCampos::AbreModelo(const QVariant& chave)
{
    // The details are closed before the master and reopened after it, all with the same PK_MODELO.
    for (TKxDataSet* detalhe : {qModeloCampo, DmGeraMod->qModeloSistemas, DmGeraMod->qModeloRelTipo})
        detalhe->Close();
    qModelo->Close();
    qModelo->SetParamByName(QStringLiteral("SISTEMA"), mtc::kSistema);
    qModelo->SetParamByName(QStringLiteral("TIPOMODELO"), mtc::kTipoModelo);
    qModelo->SetParamByName(QStringLiteral("PK_MODELO"), chave);
    qModelo->Open();
    for (TKxDataSet* detalhe : {qModeloCampo, DmGeraMod->qModeloSistemas, DmGeraMod->qModeloRelTipo}) {
        detalhe->SetParamByName(QStringLiteral("PK_MODELO"), chave);
        detalhe->Open();
    }
    PreencheListas();
}

void TmanTabelasCampos::PreencheListas()
{
    TKxDataSet* sistemas = DmGeraMod->qSistemas;
    TKxDataSet* tipos = DmGeraMod->qModeloTipo;
    // The systems list is re-read on every fill, while the type list is opened only when closed.
    sistemas->Reopen();
    if (!tipos->Active())
        tipos->Open();
    // A table being inserted has no system nor type yet.
    const bool novo = qModelo->Active() && qModelo->State() == dsInsert;
    // A table being inserted gets no current keys, so every system and type starts as available.
    mtc::Preenche(lstSistemasAtuais, lstSistemasDisponiveis, sistemas, QStringLiteral("PK_SISTEMAS"),
             QStringLiteral("NOMESISTEMA"),
             novo ? QVector<qint64>() : mtc::ChavesDe(DmGeraMod->qModeloSistemas, QStringLiteral("FK_SISTEMAS")));
    mtc::Preenche(lstModelosAtuais, lstModelosDisponiveis, tipos, QStringLiteral("PK_MODELOTIPO"),
             QStringLiteral("DESCRICAO"),
             novo ? QVector<qint64>() : mtc::ChavesDe(DmGeraMod->qModeloRelTipo, QStringLiteral("FK_MODELOTIPO")));
    AtualizaAcoesListas();
}

void TmanTabelasCampos::AtualizaAcoesListas()
{
    // For example, with no available systems, "<" and "<<" are disabled, while ">" and ">>" stay
    // enabled as long as a current system remains.
    actIncluiSistema->setEnabled(lstSistemasDisponiveis->count() > 0);
    actIncluiTodosSistemas->setEnabled(lstSistemasDisponiveis->count() > 0);
    actRetiraSistema->setEnabled(lstSistemasAtuais->count() > 0);
    actRetiraTodosSistemas->setEnabled(lstSistemasAtuais->count() > 0);
    actIncluiModelo->setEnabled(lstModelosDisponiveis->count() > 0);
    actIncluiTodosModelos->setEnabled(lstModelosDisponiveis->count() > 0);
    actRetiraModelo->setEnabled(lstModelosAtuais->count() > 0);
    actRetiraTodosModelos->setEnabled(lstModelosAtuais->count() > 0);
}

void TmanTabelasCampos::HabilitaEdicao(bool habilita)
{
    pnlTabela->setEnabled(habilita);
    pnlSistemas->setEnabled(habilita);
    pnlTipos->setEnabled(habilita);
    // This re-enables the edit that kxNavEditar disables, so the database name can be typed only
    // for a new table. While pnlTabela is disabled, the edit still cannot be used.
    ldbTabelaBanco->setEnabled(true);
}

void TmanTabelasCampos::GravaRelacoes(qint64 modelo)
{
    TKxConnection* conexao = mtc::ConexaoDe(qModelo);
    const QVariantMap chave{{QStringLiteral("MODELO"), modelo}};
    // All link rows of the model are removed, and then the current lists are written as they
    // stand. For example, current systems 2 and 5 give two inserts.
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM MODMODELOSISTEMAS WHERE FK_MODELO = :MODELO"), chave);
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM MODMODELORELTIPO WHERE FK_MODELO = :MODELO"), chave);
    for (qint64 sistema : lstSistemasAtuais->Chaves())
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO MODMODELOSISTEMAS (FK_MODELO, FK_SISTEMAS) VALUES (:MODELO, :SISTEMA)"),
                    {{QStringLiteral("MODELO"), modelo}, {QStringLiteral("SISTEMA"), sistema}});
    for (qint64 tipo : lstModelosAtuais->Chaves())
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO MODMODELORELTIPO (FK_MODELO, FK_MODELOTIPO) VALUES (:MODELO, :TIPO)"),
                    {{QStringLiteral("MODELO"), modelo}, {QStringLiteral("TIPO"), tipo}});
}

void TmanTabelasCampos::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        for (TKxDataSet* detalhe : {qModeloCampo, DmGeraMod->qModeloSistemas, DmGeraMod->qModeloRelTipo})
            detalhe->Close();
        qModelo->Close();
        return;
    }
    // Entering the data page opens the chosen table, with every panel locked until a navigator
    // operation.
    AbreModelo(ChaveEscolhida().toLongLong());
    HabilitaEdicao(false);
    pnlCampo->setEnabled(false);
}

bool TmanTabelasCampos::KxPageControlChanging()
{
    // Both the base class and PermiteSairEdicao must allow the change; the second is asked only if
    // the first allows it.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanTabelasCampos::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    // A veto from the base class ends the checks here.
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        if (trap)
            m_modeloExcluido = qModelo->FieldByName(QStringLiteral("PK_MODELO"))->AsLargeInt();
        break;
    case kxNavGravar:
        // The database name is checked before the usual name, so only the first blank one is
        // reported.
        if (qModelo->FieldByName(QStringLiteral("TABELABANCO"))->AsString().trimmed().isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Nome da Tabela"));
            ldbTabelaBanco->setFocus();
            trap = false;
        } else if (qModelo->FieldByName(QStringLiteral("NOMETABELA"))->AsString().trimmed().isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Nome Usual"));
            ldbNomeTabela->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TmanTabelasCampos::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        // A new table takes the next value of the MODMODELO generator on qModelo's connection as
        // its key, before any links are written.
        qModelo->FieldByName(QStringLiteral("PK_MODELO"))
            ->SetAsLargeInt(mtc::ConexaoDe(qModelo)->GenId(QStringLiteral("MODMODELO"), 1));
        // The row is now in insert state, so every system and type is listed as available.
        PreencheListas();
        HabilitaEdicao(true);
        ldbTabelaBanco->setFocus();
        break;
    case kxNavEditar:
        HabilitaEdicao(true);
        // An existing table keeps its database name; only the other fields can change.
        ldbTabelaBanco->setEnabled(false);
        ldbNomeTabela->setFocus();
        break;
    case kxNavGravar: {
        if (erroTrans) {
            MensagemErroGravar();
            break;
        }
        // In the save's transaction: a failure here undoes the table too.
        const qint64 modelo = qModelo->FieldByName(QStringLiteral("PK_MODELO"))->AsLargeInt();
        // The links are written with the saved key, and then both link details are reopened so the
        // lists show what was written.
        GravaRelacoes(modelo);
        for (TKxDataSet* detalhe : {DmGeraMod->qModeloSistemas, DmGeraMod->qModeloRelTipo}) {
            detalhe->Close();
            detalhe->SetParamByName(QStringLiteral("PK_MODELO"), modelo);
            detalhe->Open();
        }
        PreencheListas();
        HabilitaEdicao(false);
        pnlCampo->setEnabled(false);
        break;
    }
    case kxNavDeletar:
        // Links are removed only after a delete without error that kept a key above 0; the kept
        // key is then reset to 0 in every case.
        if (!erroTrans && m_modeloExcluido > 0) {
            TKxConnection* conexao = mtc::ConexaoDe(qModelo);
            const QVariantMap chave{{QStringLiteral("MODELO"), m_modeloExcluido}};
            kxsql::Exec(conexao, QStringLiteral("DELETE FROM MODMODELOSISTEMAS WHERE FK_MODELO = :MODELO"), chave);
            kxsql::Exec(conexao, QStringLiteral("DELETE FROM MODMODELORELTIPO WHERE FK_MODELO = :MODELO"), chave);
            // The link details are reopened with the removed key, so they come back empty before
            // the lists are refilled.
            for (TKxDataSet* detalhe : {DmGeraMod->qModeloSistemas, DmGeraMod->qModeloRelTipo}) {
                detalhe->Close();
                detalhe->SetParamByName(QStringLiteral("PK_MODELO"), m_modeloExcluido);
                detalhe->Open();
            }
        }
        m_modeloExcluido = 0;
        PreencheListas();
        HabilitaEdicao(false);
        pnlCampo->setEnabled(false);
        break;
    case kxNavCancelar:
        // Cancelling refills the lists from the details, which drops any unsaved moves.
        PreencheListas();
        HabilitaEdicao(false);
        pnlCampo->setEnabled(false);
        break;
    default:
        break;
    }
}

void TmanTabelasCampos::CamposBeforeManagerRec(int operation, bool& trap)
{
    // No base handler runs for the fields, so trap is decided here only.
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (qModeloCampo->FieldByName(QStringLiteral("CAMPOBANCO"))->AsString().trimmed().isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Nome do Campo"));
            ldbCampoBanco->setFocus();
            trap = false;
        } else if (qModeloCampo->FieldByName(QStringLiteral("NOMECAMPO"))->AsString().trimmed().isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Nome Usual"));
            ldbNomeCampo->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TmanTabelasCampos::CamposAfterManagerRec(int operation)
{
    switch (operation) {
    case kxNavNovo:
        // A new field starts with CAMPOLOOP set to "N".
        qModeloCampo->FieldByName(QStringLiteral("CAMPOLOOP"))->SetAsString(QStringLiteral("N"));
        pnlCampo->setEnabled(true);
        ldbCampoBanco->setEnabled(true);
        ldbCampoBanco->setFocus();
        break;
    case kxNavEditar:
        pnlCampo->setEnabled(true);
        // An existing field keeps its database name; only the usual name and the loop flag can
        // change.
        ldbCampoBanco->setEnabled(false);
        ldbNomeCampo->setFocus();
        break;
    case kxNavGravar:
    case kxNavCancelar:
        pnlCampo->setEnabled(false);
        break;
    default:
        break;
    }
}
