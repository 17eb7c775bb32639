/*
 * Lists the pre-contracts of one company issued within a date range, shows the items of the
 * current one, and releases the marked ones into contracts. FormCreate must run first: it fills
 * the company list, sets the dates and reads once whether price approvals are in use. Seleciona
 * applies the SQL from TLiberacaoPreContratoHandle to qSelLiberaPreContrato. Each move on that
 * data set runs AoMudarPreContrato, which reloads qSelPreContratoItem and enables or disables
 * releasing. VerificaAlcada fills the shared sets m_naoAutorizados and m_solicitados with item
 * keys as text. CorDoItem, AoMudarPreContrato and SolicitaAutorizacao all read those sets, and
 * GeraContrato checks and releases the marked rows.
 */
#include "manliberacaoprecontrato.h"

#include "checkalcada.h"
#include "checkautorizacao.h"
#include "dm.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "msgstack.h"
#include "runtimesession.h"
#include "dmcom.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace manliberacaoprecontrato {

// The mark button's text is also its state: MarcaTodos compares the text with kMarcar to decide
// whether to mark or unmark, so both places must keep using these constants.
const QString kMarcar = QStringLiteral("&Marcar todos");
const QString kDesmarcar = QStringLiteral("&Desmarcar Todos");
// One format for parsing the typed dates (Data) and for the pickers and the text they write back.
// A text in any other form parses as an invalid QDate.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
// kSkyBlue is the normal title colour of the pre-contract grid, kMoneyGreen marks the title of the
// column it is sorted by, and kInfoBk fills its even rows.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kInfoBk(0xFF, 0xFF, 0xE1);

// Stacks a caption above a control in a box with no margins. The layout reparents the control into
// the box.
QWidget* Rotulado(QWidget* pai, const QString& rotulo, QWidget* controle)
{
    auto* caixa = new QWidget(pai);
    auto* coluna = new QVBoxLayout(caixa);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(new QLabel(rotulo, caixa));
    coluna->addWidget(controle);
    return caixa;
}

// Creates a button parented to pai, with the given object name and caption.
QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// The wait cursor for a scope, restored however it ends.
class TAmpulheta final {
public:
    // Each override cursor set is paired with one restore in the destructor, so the cursor stack
    // stays balanced even when the scope ends by an exception.
    TAmpulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TAmpulheta() { QApplication::restoreOverrideCursor(); }
};

// Triggers the DM action with this name. With no DM or no such action it does nothing.
void ExecutaAcao(const char* nome)
{
    if (QAction* acao = DM() ? DM()->FindAction(QString::fromLatin1(nome)) : nullptr)
        acao->trigger();
}

} // namespace manliberacaoprecontrato

// Builds the widgets from top to bottom, then the two data sets and their sources, then wires
// every event. The signal handlers wrap the methods in KxProtege.
TManLiberacaoPreContrato::TManLiberacaoPreContrato(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    using namespace manliberacaoprecontrato;
    setObjectName(QStringLiteral("ManLiberacaoPreContrato"));
    SetCaption(QStringLiteral("Liberação de Pré-Contrato"));
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    ldblkEmpresa = new QComboBox(this);
    ldblkEmpresa->setObjectName(QStringLiteral("ldblkEmpresa"));
    ldblkEmpresa->setMinimumWidth(240);
    topo->addWidget(Rotulado(this, QStringLiteral("Empresa"), ldblkEmpresa));
    // Each date is shown twice, as a masked text edit and a calendar picker. The picker's
    // dateChanged rewrites the text, and the edit's OnExit pushes a valid text back into the
    // picker.
    const auto data = [this](const char* nome) {
        auto* e = new TKxEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetMascara(QStringLiteral("!99/99/9999;1; "));
        e->setMinimumWidth(90);
        return e;
    };
    const auto picker = [this](const char* nome) {
        auto* p = new QDateEdit(this);
        p->setObjectName(QString::fromLatin1(nome));
        p->setDisplayFormat(kFormatoData);
        p->setCalendarPopup(true);
        return p;
    };
    // The text edits are what Data, ValidaParametros and Seleciona read; the pickers only mirror
    // them.
    lbeDataInicial = data("lbeDataInicial");
    lbeDataFinal = data("lbeDataFinal");
    DTPDataInicial = picker("DTPDataInicial");
    DTPDataFinal = picker("DTPDataFinal");
    auto* datas = new QHBoxLayout;
    datas->addWidget(lbeDataInicial);
    datas->addWidget(DTPDataInicial);
    datas->addWidget(new QLabel(QStringLiteral("a"), this));
    datas->addWidget(lbeDataFinal);
    datas->addWidget(DTPDataFinal);
    auto* caixaDatas = new QWidget(this);
    caixaDatas->setLayout(datas);
    datas->setContentsMargins(0, 0, 0, 0);
    topo->addWidget(Rotulado(this, QStringLiteral("Pré-Contratos com data de emissão de"), caixaDatas));
    SpbSeleciona = Botao(this, "SpbSeleciona", QStringLiteral("&Selecionar "));
    topo->addWidget(SpbSeleciona, 0, Qt::AlignBottom);
    topo->addStretch();
    layout->addLayout(topo);

    auto* botoes = new QHBoxLayout;
    spSolicitar = Botao(this, "spSolicitar", QStringLiteral("&Solicitar"));
    SpAtualizar = Botao(this, "SpAtualizar", QStringLiteral("&Atualizar Alçada"));
    SpbGerarContrato = Botao(this, "SpbGerarContrato", QStringLiteral("&Gerar contrato"));
    SpbGerarContrato->setToolTip(QStringLiteral("Gerar contrato"));
    BtnMarcar = Botao(this, "BtnMarcar", kMarcar);
    BtnMarcar->setToolTip(QStringLiteral("Marcar/Desmarcar todos"));
    SpeedButton1 = Botao(this, "SpeedButton1", QStringLiteral("Cliente"));
    SpeedButton2 = Botao(this, "SpeedButton2", QStringLiteral("Contrato de Serviços"));
    for (QPushButton* b : {SpbGerarContrato, BtnMarcar, spSolicitar, SpAtualizar, SpeedButton1, SpeedButton2})
        botoes->addWidget(b);
    botoes->addStretch();
    gbLegenda = new QGroupBox(QStringLiteral("Legenda"), this);
    gbLegenda->setObjectName(QStringLiteral("gbLegenda"));
    auto* legenda = new QHBoxLayout(gbLegenda);
    // The three captions are painted in the colours CorDoItem gives the item rows: blue for
    // requested, red for not authorised, green for the rest.
    for (const auto& [texto, cor] : {std::pair{QStringLiteral("Aguardando Autorização"), QStringLiteral("blue")},
                                     std::pair{QStringLiteral("Não Autorizado"), QStringLiteral("red")},
                                     std::pair{QStringLiteral("Autorizado ou sem Restrições"), QStringLiteral("green")}}) {
        auto* rotulo = new QLabel(texto, gbLegenda);
        rotulo->setStyleSheet(QStringLiteral("color: %1;").arg(cor));
        legenda->addWidget(rotulo);
    }
    botoes->addWidget(gbLegenda);
    layout->addLayout(botoes);

    // Both data sets use the default connection. The item set is queried again by
    // AoMudarPreContrato each time the current pre-contract changes.
    qSelLiberaPreContrato = new TKxDataSet(this);
    qSelLiberaPreContrato->Name = QStringLiteral("qSelLiberaPreContrato");
    qSelLiberaPreContrato->SetConnection(TKxConnection::GetDefault());
    m_dsPreContrato = new TKxDataSource(this);
    m_dsPreContrato->SetDataSet(qSelLiberaPreContrato);
    qSelPreContratoItem = new TKxDataSet(this);
    qSelPreContratoItem->Name = QStringLiteral("qSelPreContratoItem");
    qSelPreContratoItem->SetConnection(TKxConnection::GetDefault());
    m_dsItem = new TKxDataSource(this);
    m_dsItem->SetDataSet(qSelPreContratoItem);

    // Every column in both grids is read-only; the only editable part is the check column added
    // below.
    const auto coluna = [](const char* campo, const QString& titulo, int largura) {
        return TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), titulo, largura);
    };
    auto* contratos = new QGroupBox(QStringLiteral("Contratos"), this);
    auto* lc = new QVBoxLayout(contratos);
    KXDBGPreContrato = new TKxDbGrid(contratos);
    KXDBGPreContrato->setObjectName(QStringLiteral("KXDBGPreContrato"));
    KXDBGPreContrato->SetDataSource(m_dsPreContrato);
    KXDBGPreContrato->Columns() = {coluna("NUMERO", QStringLiteral("Numero"), 110),
                                   coluna("EMISSAO", QStringLiteral("Data Emissão"), 90),
                                   coluna("NOMERESUMIDO", QStringLiteral("Cliente"), 220),
                                   coluna("DESCRICAO", QStringLiteral("Status"), 140)};
    KXDBGPreContrato->ColumnsChanged();
    // SetCheckField adds the check column. It is retitled only when the grid reports its index,
    // which is negative when there is none.
    KXDBGPreContrato->SetCheckField(true);
    if (const int marca = KXDBGPreContrato->CheckColumnIndex(); marca >= 0) {
        KXDBGPreContrato->Columns()[marca].Title = QStringLiteral("Seleciona");
        KXDBGPreContrato->ColumnsChanged();
    }
    KXDBGPreContrato->SetColorTitle(kSkyBlue);
    KXDBGPreContrato->SetColorOdd(Qt::white);
    KXDBGPreContrato->SetColorPair(kInfoBk);
    lc->addWidget(KXDBGPreContrato);
    layout->addWidget(contratos, 1);

    auto* itens = new QGroupBox(QStringLiteral("Itens"), this);
    auto* li = new QVBoxLayout(itens);
    dbgItem = new TKxDbGrid(itens);
    dbgItem->setObjectName(QStringLiteral("dbgItem"));
    dbgItem->SetDataSource(m_dsItem);
    dbgItem->Columns() = {coluna("NUMEROITEM", QStringLiteral("Nº Item"), 50),
                          coluna("FK_PRODUTO", QStringLiteral("Produto"), 90),
                          coluna("DESCRICAORED", QStringLiteral("Descrição"), 180),
                          coluna("QTDE", QStringLiteral("Qtde"), 60),
                          coluna("FATOR", QStringLiteral("Fator"), 60),
                          coluna("QTDEDIAS", QStringLiteral("Qtde dias"), 60),
                          coluna("PRECOUNITARIO", QStringLiteral("Unitário"), 80),
                          coluna("PRUNITARIOREAL", QStringLiteral("Unitário R$"), 80),
                          coluna("DATAINICIOVALIDADE", QStringLiteral("Validade inicial"), 90),
                          coluna("DATAFINALVALIDADE", QStringLiteral("Validade final"), 90)};
    dbgItem->ColumnsChanged();
    // Row text colours come from CorDoItem, which decides each row by the approval sets.
    dbgItem->OnRowTextColor = [this](int linha) { return CorDoItem(linha); };
    li->addWidget(dbgItem);
    layout->addWidget(itens, 1);

    // Shown only while GeraContrato runs.
    PanelGeraNota = new QLabel(QStringLiteral("Aguarde, Liberando Pré-Contratos"), this);
    PanelGeraNota->setObjectName(QStringLiteral("PanelGeraNota"));
    PanelGeraNota->setAlignment(Qt::AlignCenter);
    PanelGeraNota->setVisible(false);
    layout->addWidget(PanelGeraNota);

    // ValidaParametros throws EKxAbort on an unreadable date, so the picker is only updated from a
    // date that parsed.
    lbeDataInicial->OnExit = [this](QWidget*) {
        ValidaParametros(lbeDataInicial);
        DTPDataInicial->setDate(Data(lbeDataInicial));
    };
    // The order check runs only when both dates parse. For example, a start on the 10th and an end
    // on the 5th of the same month is refused: focus goes back to the end date, the abort stops
    // the exit, and the picker keeps its old date.
    lbeDataFinal->OnExit = [this](QWidget*) {
        const QDate inicial = Data(lbeDataInicial);
        const QDate final = Data(lbeDataFinal);
        if (inicial.isValid() && final.isValid() && inicial > final) {
            Mensagem(QStringLiteral("Data final menor que data inicial !!!"));
            lbeDataFinal->setFocus();
            throw EKxAbort();
        }
        DTPDataFinal->setDate(final);
        ValidaParametros(lbeDataFinal);
    };
    // activated fires only on user choice, not on the setCurrentIndex calls in FormCreate.
    connect(ldblkEmpresa, qOverload<int>(&QComboBox::activated), this,
            [this](int) { KxProtege([this] { ValidaParametros(ldblkEmpresa); }); });
    // Keeps the text edits in step with the pickers. This also fires for the setDate calls in
    // FormCreate when the date really changes.
    connect(DTPDataInicial, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { lbeDataInicial->setText(d.toString(manliberacaoprecontrato::kFormatoData)); });
    connect(DTPDataFinal, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { lbeDataFinal->setText(d.toString(manliberacaoprecontrato::kFormatoData)); });
    connect(SpbSeleciona, &QPushButton::clicked, this, [this] { KxProtege([this] { Seleciona(); }); });
    connect(spSolicitar, &QPushButton::clicked, this, [this] { KxProtege([this] { SolicitaAutorizacao(); }); });
    connect(SpAtualizar, &QPushButton::clicked, this, [this] { KxProtege([this] { VerificaAlcada(false); }); });
    connect(SpbGerarContrato, &QPushButton::clicked, this, [this] { KxProtege([this] { GeraContrato(); }); });
    connect(BtnMarcar, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { KxProtege([this] { AbreCliente(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { KxProtege([this] { AbreContrato(); }); });
    // Any move to another pre-contract reloads its items. VerificaAlcada detaches this while it
    // walks the rows.
    qSelLiberaPreContrato->AfterScroll = [this](TKxClientDataSet*) { KxProtege([this] { AoMudarPreContrato(); }); };
    // Sorts by the clicked column. The field name is mapped back to the column's current index.
    KXDBGPreContrato->OnTitleClick = [this](const TKxDbGridColumn& coluna) {
        KxProtege([this, coluna] { OrdenaPor(KXDBGPreContrato->ColumnOfField(coluna.FieldName)); });
    };
}

// Clears the scroll handler so nothing raised while the child data sets are torn down can reach
// this form after its own destructor has run.
TManLiberacaoPreContrato::~TManLiberacaoPreContrato()
{
    qSelLiberaPreContrato->AfterScroll = nullptr;
}

// Resets the approval sets and takes today from the connection's DATE when there is a connection,
// otherwise from the local clock. The range starts as today to today plus 30 days.
void TManLiberacaoPreContrato::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    m_naoAutorizados.clear();
    m_solicitados.clear();
    TKxConnection* conexao = GetDefaultConnection();
    const QDate hoje = conexao ? conexao->DATE() : QDate::currentDate();
    DTPDataInicial->setDate(hoje);
    DTPDataFinal->setDate(hoje.addDays(30));
    // The text is set explicitly because dateChanged does not fire when a picker already held that
    // date.
    lbeDataInicial->setText(hoje.toString(manliberacaoprecontrato::kFormatoData));
    lbeDataFinal->setText(hoje.addDays(30).toString(manliberacaoprecontrato::kFormatoData));
    ldblkEmpresa->clear();
    // qSelEmpresa is shared and opened here only if closed. The loop leaves it at Eof. Each entry
    // stores PK_EMPRESAS as its item data.
    TKxDataSet* empresas = DmCom()->qSelEmpresa;
    if (!empresas->Active())
        empresas->Open();
    for (empresas->First(); !empresas->Eof(); empresas->Next())
        ldblkEmpresa->addItem(empresas->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                              empresas->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsInteger());
    // Starts with no company. The session's company is chosen only when it is active and found;
    // findData gives -1 otherwise, which keeps none selected.
    ldblkEmpresa->setCurrentIndex(-1);
    if (TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa(); empresa && empresa->Active())
        ldblkEmpresa->setCurrentIndex(ldblkEmpresa->findData(empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)));
    // Read once. With approvals off, the approval buttons and the legend are hidden. Requesting
    // stays disabled until a full VerificaAlcada finds an unauthorised item.
    m_alcadaEmUso = CheckAlcada()->TipoEmUso(TLiberacaoPreContratoHandle::TipoAlcada);
    SpAtualizar->setVisible(m_alcadaEmUso);
    gbLegenda->setVisible(m_alcadaEmUso);
    spSolicitar->setVisible(m_alcadaEmUso);
    spSolicitar->setEnabled(false);
}

void TManLiberacaoPreContrato::closeEvent(QCloseEvent* event)
{
    // Both result sets are closed whenever the form closes, so a reopened screen starts empty.
    qSelPreContratoItem->Close();
    qSelLiberaPreContrato->Close();
    TFormPadraoGeral::closeEvent(event);
}

QDate TManLiberacaoPreContrato::Data(TKxEdit* edit) const
{
    // The text is trimmed and parsed strictly in kFormatoData. Callers test isValid on the result.
    return QDate::fromString(edit->text().trimmed(), manliberacaoprecontrato::kFormatoData);
}

// sender picks which check runs, and nullptr runs all of them in the order company, start, end.
// recusa never returns, so the first failure is the only message shown.
void TManLiberacaoPreContrato::ValidaParametros(QWidget* sender)
{
    const auto recusa = [](QWidget* controle, const QString& texto) {
        Mensagem(texto);
        controle->setFocus();
        throw EKxAbort();
    };
    const bool todos = sender == nullptr;
    if ((todos || sender == ldblkEmpresa) && ldblkEmpresa->currentIndex() < 0)
        recusa(ldblkEmpresa, QStringLiteral("Empresa não selecionada "));
    if ((todos || sender == lbeDataInicial) && !Data(lbeDataInicial).isValid())
        recusa(lbeDataInicial, QStringLiteral("Data inválida!"));
    if ((todos || sender == lbeDataFinal) && !Data(lbeDataFinal).isValid())
        recusa(lbeDataFinal, QStringLiteral("Data inválida!"));
}

void TManLiberacaoPreContrato::Seleciona()
{
    const QDate inicial = Data(lbeDataInicial);
    const QDate final = Data(lbeDataFinal);
    // The dates are only checked for being readable here; their order is checked on leaving the
    // end date.
    if (!inicial.isValid() || !final.isValid())
        throw EKxError(QStringLiteral("-Data inválida!"));
    const int empresa = ldblkEmpresa->currentData().toInt();
    // The items are closed before the new query, so the item grid never shows rows of a
    // pre-contract that left the list.
    qSelPreContratoItem->Close();
    TLiberacaoPreContratoHandle::SqlPreContratos(empresa, inicial, final).AplicaEm(qSelLiberaPreContrato);
    qSelLiberaPreContrato->Open();
    KXDBGPreContrato->SelectAllRows(false);
    // With no rows, AoMudarPreContrato is called directly so the item list is reloaded with no
    // pre-contract and the buttons are reset.
    if (qSelLiberaPreContrato->IsEmpty()) {
        AoMudarPreContrato();
        Mensagem(QStringLiteral("Não há Pré-Contratos com os parâmetros informados !!!"));
        return;
    }
    // Rebuilds the approval sets for all rows, and reloads the current items through
    // AoMudarPreContrato.
    VerificaAlcada(false);
    // Marks were cleared above, so the button goes back to offering to mark.
    BtnMarcar->setText(manliberacaoprecontrato::kMarcar);
}

qint64 TManLiberacaoPreContrato::ChaveAtual(const char* campo) const
{
    // 0 means no current row. Every caller treats a key of 0 or less as nothing to do.
    if (!qSelLiberaPreContrato->Active() || qSelLiberaPreContrato->IsEmpty())
        return 0;
    return qSelLiberaPreContrato->FieldByName(QString::fromLatin1(campo))->AsLargeInt();
}

void TManLiberacaoPreContrato::AoMudarPreContrato()
{
    const qint64 contrato = ChaveAtual("PK_CONTRATOSERVICO");
    // With no current pre-contract, the item query gets -1 as its key.
    TLiberacaoPreContratoHandle::SqlItens(contrato > 0 ? contrato : -1).AplicaEm(qSelPreContratoItem);
    qSelPreContratoItem->Open();
    bool liberavel = true;
    // Any item of the current pre-contract found among the unauthorised blocks releasing and
    // marking, even when it is already requested. For example, items 101 and 102 with {"102"}
    // unauthorised disable both buttons. With approvals off the sets stay empty and both stay
    // enabled.
    for (int linha = 0; linha < qSelPreContratoItem->RecordCount(); ++linha) {
        const int campo = qSelPreContratoItem->FieldByName(QStringLiteral("PK_CONTRATOSERVICOITEM"))->Index();
        if (m_naoAutorizados.contains(QString::number(qSelPreContratoItem->ValueAt(linha, campo).toLongLong())))
            liberavel = false;
    }
    SpbGerarContrato->setEnabled(liberavel);
    BtnMarcar->setEnabled(liberavel);
    // Repaints so the rows pick up colours from sets that may have changed.
    dbgItem->viewport()->update();
}

QColor TManLiberacaoPreContrato::CorDoItem(int linha) const
{
    // An invalid colour when approvals are off, when the items are closed, or when the row is out
    // of range.
    if (!m_alcadaEmUso || !qSelPreContratoItem->Active() || linha < 0 || linha >= qSelPreContratoItem->RecordCount())
        return {};
    const int campo = qSelPreContratoItem->FieldByName(QStringLiteral("PK_CONTRATOSERVICOITEM"))->Index();
    // The sets hold keys as text, so the item key is converted with QString::number before lookup.
    // A key absent from m_naoAutorizados is dark green; if present, it is blue when also in
    // m_solicitados and red otherwise.
    const QString chave = QString::number(qSelPreContratoItem->ValueAt(linha, campo).toLongLong());
    if (!m_naoAutorizados.contains(chave))
        return QColor(Qt::darkGreen);
    return m_solicitados.contains(chave) ? QColor(Qt::blue) : QColor(Qt::red);
}

void TManLiberacaoPreContrato::VerificaAlcada(bool somenteAtual)
{
    // With approvals off, it returns before touching the sets or the items.
    if (!m_alcadaEmUso)
        return;
    // Both sets are cleared even when only the current pre-contract is checked, so that pass drops
    // the entries of every other pre-contract.
    m_naoAutorizados.clear();
    m_solicitados.clear();
    if (qSelLiberaPreContrato->Active() && !qSelLiberaPreContrato->IsEmpty()) {
        manliberacaoprecontrato::TAmpulheta ampulheta;
        // The walk moves the cursor. The bookmark and the detached AfterScroll let every row be
        // checked without reloading items at each step, and both are restored on failure as well
        // as on success.
        const TKxBookmark atual = qSelLiberaPreContrato->GetBookmark();
        qSelLiberaPreContrato->DisableControls();
        const auto verifica = [this] {
            TLiberacaoPreContratoHandle::VerificaAlcada(ChaveAtual("PK_CONTRATOSERVICO"), ChaveAtual("FK_TABPRECO"),
                                                        m_naoAutorizados, m_solicitados);
        };
        const auto scroll = qSelLiberaPreContrato->AfterScroll;
        qSelLiberaPreContrato->AfterScroll = nullptr;
        try {
            if (somenteAtual) {
                verifica();
            } else {
                for (qSelLiberaPreContrato->First(); !qSelLiberaPreContrato->Eof(); qSelLiberaPreContrato->Next())
                    verifica();
            }
        } catch (...) {
            qSelLiberaPreContrato->GotoBookmark(atual);
            qSelLiberaPreContrato->AfterScroll = scroll;
            qSelLiberaPreContrato->EnableControls();
            throw;
        }
        qSelLiberaPreContrato->GotoBookmark(atual);
        qSelLiberaPreContrato->AfterScroll = scroll;
        qSelLiberaPreContrato->EnableControls();
    }
    // Reloads the items once, for the restored row.
    AoMudarPreContrato();
    if (!somenteAtual)
        spSolicitar->setEnabled(!m_naoAutorizados.isEmpty());
}

void TManLiberacaoPreContrato::SolicitaAutorizacao()
{
    if (!qSelLiberaPreContrato->Active() || qSelLiberaPreContrato->IsEmpty())
        return;
    // Rechecks just the current pre-contract, so the items sent reflect its latest approval state.
    VerificaAlcada(true);
    TCheckAutorizacao* autorizacao = CheckAutorizacao();
    autorizacao->NovaSolicitacao(TLiberacaoPreContratoHandle::Atividade, TLiberacaoPreContratoHandle::TipoDocumento,
                                 QString(), TLiberacaoPreContratoHandle::TipoAlcada);
    const QString numero = qSelLiberaPreContrato->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
    const QString cliente = qSelLiberaPreContrato->FieldByName(QStringLiteral("NOMERESUMIDO"))->AsString().trimmed();
    int adicionados = 0;
    const auto texto = [this](const char* campo) {
        return qSelPreContratoItem->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
    };
    // The item list is read again by the checks: the row is kept by position.
    const int item = qSelPreContratoItem->RecNo();
    // Only items that are unauthorised and not yet requested go into the request. Each is sent
    // with its key, item number, unit price and a text naming contract, client, product and
    // quantity.
    for (qSelPreContratoItem->First(); !qSelPreContratoItem->Eof(); qSelPreContratoItem->Next()) {
        const qint64 chave = qSelPreContratoItem->FieldByName(QStringLiteral("PK_CONTRATOSERVICOITEM"))->AsLargeInt();
        const QString textoChave = QString::number(chave);
        if (!m_naoAutorizados.contains(textoChave) || m_solicitados.contains(textoChave))
            continue;
        const QString info = QStringLiteral("Contrato: %1 ; \r\nCliente: %2; ").arg(numero, cliente)
                             + QStringLiteral("Produto ") + texto("FK_PRODUTO") + QStringLiteral(" - ")
                             + texto("DESCRICAORED") + QStringLiteral("Qtd.: ") + texto("QTDE");
        const TKxDecimal preco = qSelPreContratoItem->FieldByName(QStringLiteral("PRECOUNITARIO"))->AsBCD();
        autorizacao->AdicionaDocumento(chave, texto("NUMEROITEM"), preco, info);
        ++adicionados;
    }
    // The request is sent only when at least one item was added.
    if (adicionados > 0)
        autorizacao->EnviaSolicitacao();
    // The full recheck reopens the items through AoMudarPreContrato. The saved position is then
    // restored if still in range: for example, the third row is selected again when three or more
    // rows came back.
    VerificaAlcada(false);
    if (item > 0 && qSelPreContratoItem->Active() && item <= qSelPreContratoItem->RecordCount())
        qSelPreContratoItem->SetRecNo(item);
}

void TManLiberacaoPreContrato::MarcaTodos()
{
    using namespace manliberacaoprecontrato;
    if (!qSelLiberaPreContrato->Active() || qSelLiberaPreContrato->IsEmpty())
        return;
    // The label names the next action: after marking, it offers to unmark.
    const bool marca = BtnMarcar->text() == kMarcar;
    BtnMarcar->setText(marca ? kDesmarcar : kMarcar);
    KXDBGPreContrato->SelectAllRows(marca);
    // Selection covers all rows, and the cursor goes back to the first one.
    qSelLiberaPreContrato->First();
    KXDBGPreContrato->setFocus();
}

void TManLiberacaoPreContrato::GeraContrato()
{
    if (!qSelLiberaPreContrato->Active() || qSelLiberaPreContrato->IsEmpty())
        return;
    // Releasing changes contracts and parties: it needs the right to change.
    if (Direitos().mid(1, 1) != QLatin1String("1"))
        throw EKxError(QStringLiteral("-Você não tem permissão para liberar pré-contratos."));
    // The bookmarks of the marked rows. Each is visited to read its contract and client keys and
    // its total, which leaves the cursor on the last marked row.
    const QVector<TKxBookmark> marcados = KXDBGPreContrato->SelectedBookmarks();
    if (marcados.isEmpty()) {
        Mensagem(QStringLiteral("Nenhum Pré-Contrato selecionado para liberação !!!"));
        return;
    }
    QVector<TLiberacaoPreContratoHandle::TMarcado> lista;
    for (TKxBookmark marca : marcados) {
        qSelLiberaPreContrato->GotoBookmark(marca);
        TLiberacaoPreContratoHandle::TMarcado m;
        m.Contrato = ChaveAtual("PK_CONTRATOSERVICO");
        m.Cliente = ChaveAtual("FK_CLIFOR");
        m.Total = qSelLiberaPreContrato->FieldByName(QStringLiteral("TOTALCONTRATOSERVICO"))->AsBCD();
        lista << m;
    }
    PanelGeraNota->setVisible(true);
    // The guard hides the panel on every exit, including the early return on a pending issue and
    // any exception from the handle calls.
    struct TEscondePainel {
        QLabel* painel;
        ~TEscondePainel() { painel->setVisible(false); }
    } esconde{PanelGeraNota};
    // The whole list is checked before anything is released. Non-empty text means some
    // pre-contract failed, it is shown, and nothing is written for any of them.
    const QString pendencia =
        TLiberacaoPreContratoHandle::VerificaPreContratos(ldblkEmpresa->currentData().toInt(), lista);
    if (!pendencia.isEmpty()) {
        Mensagem(pendencia);
        return;
    }
    TLiberacaoPreContratoHandle::Libera(lista);
    PanelGeraNota->setVisible(false);
    // The same company, status and dates: the released ones leave the list.
    qSelPreContratoItem->Close();
    qSelLiberaPreContrato->Close();
    qSelLiberaPreContrato->Open();
    // Marks are cleared and approvals rechecked against the rows the reopened query returns.
    KXDBGPreContrato->SelectAllRows(false);
    VerificaAlcada(false);
    AoMudarPreContrato();
    KXDBGPreContrato->setFocus();
}

void TManLiberacaoPreContrato::OrdenaPor(int coluna)
{
    // Out-of-range indices, the check column and a closed data set are ignored.
    if (coluna < 0 || coluna >= KXDBGPreContrato->Columns().size())
        return;
    TKxDbGridColumn& clicada = KXDBGPreContrato->Columns()[coluna];
    if (clicada.IsCheck() || !qSelLiberaPreContrato->Active())
        return;
    const QString campo = clicada.FieldName.toUpper();
    // NUMERO breaks ties. For example, a click on Cliente indexes by "NOMERESUMIDO, NUMERO", while
    // a click on Numero indexes by NUMERO alone.
    qSelLiberaPreContrato->SetIndexFields(campo == QLatin1String("NUMERO") ? campo : campo + QStringLiteral(", NUMERO"));
    // All titles are reset, then only the sort column is painted kMoneyGreen.
    for (TKxDbGridColumn& c : KXDBGPreContrato->Columns())
        c.TitleColor = manliberacaoprecontrato::kSkyBlue;
    clicada.TitleColor = manliberacaoprecontrato::kMoneyGreen;
    KXDBGPreContrato->ColumnsChanged();
}

void TManLiberacaoPreContrato::AbreCliente()
{
    // With no current pre-contract, the key is 0 and nothing opens.
    const qint64 cliente = ChaveAtual("FK_CLIFOR");
    if (cliente <= 0)
        return;
    // Leaves the client key under "CLIENTES" for the ManCliFor screen, then triggers the action
    // that opens it. The action fires even when there is no message stack.
    if (DM() && DM()->MsgStack())
        DM()->MsgStack()->Push(nullptr, QStringLiteral("ManCliFor"), {QStringLiteral("CLIENTES"), cliente});
    manliberacaoprecontrato::ExecutaAcao("ACTTABGERCLICLIFOR");
}

void TManLiberacaoPreContrato::AbreContrato()
{
    // Opens the current contract the same way AbreCliente opens the client, passing its key under
    // "CONTRATO" to ManContratoServico.
    const qint64 contrato = ChaveAtual("PK_CONTRATOSERVICO");
    if (contrato <= 0)
        return;
    if (DM() && DM()->MsgStack())
        DM()->MsgStack()->Push(nullptr, QStringLiteral("ManContratoServico"), {QStringLiteral("CONTRATO"), contrato});
    manliberacaoprecontrato::ExecutaAcao("ActVendasServicosContServ");
}
