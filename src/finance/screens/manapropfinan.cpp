/*
 * Maintains financial appropriations in FINAPROPFINAN through the data module's shared
 * qSelFinApropFinan, together with their cost-center links in FINAPROPFINANCCUSTO, limited to cost
 * centers of the session's company. The search page lists appropriations. Moving to the data page
 * opens the remembered key or the one picked in the search. The navigator's Before handler
 * validates the row, checks that the code is unique and posts pending links. The After handler
 * applies the links, adjusts the key generator and commits. Four actions save or load one
 * appropriation, or the whole list, through TApropFinanFacade files.
 */
#include "manapropfinan.h"

#include "apropfinanfacade.h"
#include "apropfinanhandle.h"
#include "dmfin.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "kxwaitsink.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manconsccusto.h"
#include "runtimesession.h"
#include "session.h"
#include "tools.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace manapropfinan {

// True in development mode or when -IMPORT is among the parameters; it decides whether the four
// file actions are shown.
bool BotoesDeArquivo()
{
    TTools tools;
    return tools.ModoDesenvolvimento() || tools.TemParametro(QStringLiteral("-IMPORT"));
}

}  // namespace manapropfinan

TmanApropFinan::TmanApropFinan(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manapropfinan;
    setObjectName(QStringLiteral("manApropFinan"));
    // Appropriations belong to every company: the caption names none.
    SetCaption(QStringLiteral("@Apropriação Financeira"));
    // The dataset belongs to the data module and is shared, so this form only opens and closes it.
    qSelFinApropFinan = DmFin()->qSelFinApropFinan;
    qSelFinApropFinan->SetRefreshCache(true);

    // Only links whose cost center belongs to the bound company are read, so other companies'
    // links to the same appropriation stay out of the grid; ReabreCustos binds both parameters.
    qApropfinanCCusto = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT L.PK_APROPFINANCCUSTO, L.FK_APROPFINAN, L.FK_CENTROCUSTO, L.CONTACONTABIL "
                       "FROM FINAPROPFINANCCUSTO L JOIN CONCENTROCUSTO C ON C.PK_CENTROCUSTO = L.FK_CENTROCUSTO "
                       "WHERE C.FK_EMPRESAS = :PK_EMPRESAS AND L.FK_APROPFINAN = :PK_APROPFINAN"),
        this);
    qApropfinanCCusto->Name = QStringLiteral("qApropfinanCCusto");
    // Each posted link takes the appropriation's current key, so the rows appended by
    // btnSelecionarClick need no key set by hand.
    qApropfinanCCusto->BeforePost = [this](TKxClientDataSet*) {
        qApropfinanCCusto->FieldByName(QStringLiteral("FK_APROPFINAN"))
            ->SetValue(qSelFinApropFinan->FieldByName(QStringLiteral("PK_APROPFINAN"))->Value());
    };
    dsApropfinanCCusto = new TKxDataSource(this);
    dsApropfinanCCusto->SetDataSet(qApropfinanCCusto);
    dsApropfinanCCusto->AutoEdit = false;

    lkfApropFinan = new TLookUpForm(KxPagPesquisa);
    lkfApropFinan->setObjectName(QStringLiteral("lkfApropFinan"));
    // The search returns its ID column, which KxPageControlChange parses as the key; AutoExec is
    // off because FormActivate runs the search itself.
    lkfApropFinan->ReturnFromField = QStringLiteral("ID");
    lkfApropFinan->AgregateForm = true;
    lkfApropFinan->AutoExec = false;
    lkfApropFinan->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfApropFinan);

    TKxDataSource* ds = DmFin()->dsSelFinApropFinan;
    PanelEdit = new QGroupBox(QString(), KxPagDados);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto* grid = new QGridLayout(PanelEdit);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    // Binds a labelled edit to any source; it serves both the appropriation fields (ds) and the
    // link's CONTACONTABIL (dsApropfinanCCusto).
    auto edit = [](QWidget* parent, TKxDataSource* fonte, const char* name, const QString& caption,
                   const QString& field) {
        auto* e = new TLabelDBEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(fonte);
        e->SetDataField(field);
        return e;
    };
    // The check boxes store '1' or '0' and are always bound to the appropriation's source.
    auto marca = [ds](QWidget* parent, const char* name, const QString& caption, const QString& field) {
        auto* c = new TLabelDbCheckBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(field);
        return c;
    };
    Apelido = edit(PanelEdit, ds, "Apelido", QStringLiteral("Código"), QStringLiteral("APELIDO"));
    Descricao = edit(PanelEdit, ds, "Descricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    TipoMovto = new TLabelDBComboBox(PanelEdit);
    TipoMovto->setObjectName(QStringLiteral("TipoMovto"));
    TipoMovto->SetCaption(QStringLiteral("Tipo de Movimento"));
    // Captions and stored keys pair by position: DÉBITO stores D and CRÉDITO stores C.
    TipoMovto->addItems({QStringLiteral("DÉBITO"), QStringLiteral("CRÉDITO")});
    TipoMovto->SetItemsKey({QStringLiteral("D"), QStringLiteral("C")});
    TipoMovto->SetDataSource(ds);
    TipoMovto->SetDataField(QStringLiteral("TIPO"));
    FK_ApropFinanGrupo = new TKxLocateCode(PanelEdit);
    FK_ApropFinanGrupo->setObjectName(QStringLiteral("FK_ApropFinanGrupo"));
    FK_ApropFinanGrupo->SetCaption(QStringLiteral("Grupo de Apropriação"));
    FK_ApropFinanGrupo->LocateTable = QStringLiteral("FinApropFinanGrupo");
    FK_ApropFinanGrupo->SetLocateKeyField(QStringLiteral("PK_ApropFinanGrupo"));
    FK_ApropFinanGrupo->SetLocateSearchFields(QStringLiteral("Descricao"));
    FK_ApropFinanGrupo->SetLocateDisplayField(QStringLiteral("Descricao"));
    FK_ApropFinanGrupo->LocateListFields = QStringLiteral("Codigo");
    // Only groups with Ativo = '1' can be chosen; the group's Descricao is searched and displayed.
    FK_ApropFinanGrupo->SetLocateWhere(QStringLiteral("Ativo = '1'"));
    FK_ApropFinanGrupo->SetDataSource(ds);
    FK_ApropFinanGrupo->SetDataField(QStringLiteral("FK_APROPFINANGRUPO"));
    Ativo = marca(PanelEdit, "Ativo", QStringLiteral("Ativo"), QStringLiteral("ATIVO"));
    CONTACONTABIL = edit(PanelEdit, ds, "CONTACONTABIL", QStringLiteral("Conta Contábil da Apropriação"),
                         QStringLiteral("CONTACONTABIL"));
    Operacional = marca(PanelEdit, "Operacional", QStringLiteral("Operacional"), QStringLiteral("OPERACIONAL"));
    NaoVisivelCC = marca(PanelEdit, "NaoVisivelCC", QStringLiteral("Não visível na Conta Corrente"),
                         QStringLiteral("NAOVISIVELCC"));
    grid->addWidget(Apelido, 0, 0);
    grid->addWidget(Descricao, 0, 1, 1, 2);
    grid->addWidget(TipoMovto, 1, 0);
    grid->addWidget(FK_ApropFinanGrupo, 1, 1, 1, 2);
    grid->addWidget(CONTACONTABIL, 2, 0);
    grid->addWidget(Ativo, 2, 1);
    grid->addWidget(Operacional, 3, 0);
    grid->addWidget(NaoVisivelCC, 3, 1);
    grid->setColumnStretch(2, 1);

    grpCustos = new QGroupBox(QStringLiteral(" Custos da Apropriação"), KxPagDados);
    grpCustos->setObjectName(QStringLiteral("grpCustos"));
    auto* custos = new QGridLayout(grpCustos);
    KxDbGrid1 = new TKxDbGrid(grpCustos);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->SetDataSource(dsApropfinanCCusto);
    // The single column holds FK_CENTROCUSTO, read-only; OnBeforeMask replaces the raw key with
    // the cost center's code and description.
    KxDbGrid1->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Custo"), 320)};
    KxDbGrid1->ColumnsChanged();
    KxDbGrid1->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        // Each masked cell runs one lookup in CONCENTROCUSTO through TextoCusto.
        if (field)
            text = TextoCusto(field->Value());
    };
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), grpCustos);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnSelecionar->setToolTip(QStringLiteral("seleciona centro de custo para a apropriação"));
    ContaContabilCusto = edit(grpCustos, dsApropfinanCCusto, "ContaContabilCusto",
                              QStringLiteral("Conta Contabil do Custo"), QStringLiteral("CONTACONTABIL"));
    custos->addWidget(KxDbGrid1, 0, 0, 1, 2);
    custos->addWidget(btnSelecionar, 1, 0);
    custos->addWidget(ContaContabilCusto, 1, 1);
    // The button starts disabled and is enabled only by New or Edit in
    // ToolNavigator1BeforeManagerRec.
    connect(btnSelecionar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnSelecionarClick();
        });
    });

    // Builds a named action that calls the given member through KxProtege; FormCreate adds each
    // one to the navigator.
    auto botao = [this](const QString& nome, const QString& dica, void (TmanApropFinan::*metodo)()) {
        auto* acao = new QAction(dica, this);
        acao->setObjectName(nome);
        acao->setToolTip(dica);
        connect(acao, &QAction::triggered, this, [this, metodo] {
            KxProtege([&] {
                (this->*metodo)();
            });
        });
        return acao;
    };
    Salvar = botao(QStringLiteral("Salvar"), QStringLiteral("Salvar apropriação"), &TmanApropFinan::SalvarExecute);
    Carregar = botao(QStringLiteral("Carregar"), QStringLiteral("Carregar apropriação"), &TmanApropFinan::CarregarClick);
    SalvarTudo = botao(QStringLiteral("SalvarTudo"), QStringLiteral("Salvar lista de apropriações"),
                       &TmanApropFinan::SalvarTudoClick);
    CarregarTudo = botao(QStringLiteral("CarregarTudo"), QStringLiteral("Carregar lista de apropriações"),
                         &TmanApropFinan::CarregarTudoClick);

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(PanelEdit);
        layout->addWidget(grpCustos, 1);
    }

    // The four file handlers get their path from this; an empty result, as from a cancelled
    // dialog, makes each handler return without doing anything.
    EscolheArquivo = [this](bool salvar, const QString& titulo, const QString& sugerido) {
        return salvar ? QFileDialog::getSaveFileName(this, titulo, sugerido)
                      : QFileDialog::getOpenFileName(this, titulo, sugerido);
    };
}

TmanApropFinan::~TmanApropFinan() = default;

void TmanApropFinan::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qSelFinApropFinan);
    // Visibility is decided once, here; the other handlers change only the enabled state.
    const bool arquivos = manapropfinan::BotoesDeArquivo();
    for (QAction* acao : {Salvar, Carregar, SalvarTudo, CarregarTudo}) {
        ToolNavigator1->addAction(acao);
        acao->setVisible(arquivos);
    }
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    // With qSelFinApropFinan still closed, this only disables the panel and skips reopening the
    // links.
    SetModoEdicao(false);
}

void TmanApropFinan::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The first activation only: the window is activated again whenever a
    // message box over it closes, and the file buttons then keep what the
    // record being typed allows ("Carregar apropriação" on a new one).
    if (m_pesquisaCriada)
        return;
    m_pesquisaCriada = true;
    // Salvar and Carregar start disabled because no record is open yet; the list actions need no
    // record.
    if (Salvar->isVisible() || manapropfinan::BotoesDeArquivo()) {
        Salvar->setEnabled(false);
        Carregar->setEnabled(false);
        SalvarTudo->setEnabled(true);
        CarregarTudo->setEnabled(true);
    }
    // The search query comes from the facade and runs on the first activation only.
    KxProtege([&] {
        lkfApropFinan->SetSQL({TApropFinanFacade::GetSQLPesquisa()});
        lkfApropFinan->Execute();
    });
}

void TmanApropFinan::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // The links are closed before the appropriation they are keyed on.
    qApropfinanCCusto->Close();
    qSelFinApropFinan->Close();
    TFormPadraoSql::closeEvent(event);
}

QVariant TmanApropFinan::ChaveAtual() const
{
    // -1 marks "no record" when the dataset is closed or empty; KxPageControlChange also binds -1
    // when the search gives no valid ID, so the query opens with no rows.
    if (!qSelFinApropFinan->Active() || qSelFinApropFinan->IsEmpty())
        return QVariant(qint64(-1));
    return qSelFinApropFinan->FieldByName(QStringLiteral("PK_APROPFINAN"))->Value();
}

void TmanApropFinan::ReabreCustos()
{
    // The links are closed and left closed when the appropriation is not open; otherwise they are
    // reopened for the session company and the current key, and the grid rebinds to the new rows.
    qApropfinanCCusto->Close();
    if (!qSelFinApropFinan->Active())
        return;
    qApropfinanCCusto->SetParamByName(QStringLiteral("PK_EMPRESAS"), TFinRegistro::EmpresaDaSessao());
    qApropfinanCCusto->SetParamByName(QStringLiteral("PK_APROPFINAN"), ChaveAtual());
    qApropfinanCCusto->Open();
    KxDbGrid1->Rebind();
}

void TmanApropFinan::SetModoEdicao(bool ligado)
{
    PanelEdit->setEnabled(ligado);
    if (ligado && TFinRegistro::Editando(qSelFinApropFinan))
        Apelido->setFocus();
    // Each change of mode reloads the links for the current key while the appropriation is open.
    if (qSelFinApropFinan->Active())
        ReabreCustos();
}

void TmanApropFinan::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    Salvar->setEnabled(false);
    Carregar->setEnabled(false);
    if (KxPageControl->currentWidget() != KxPagDados) {
        // Leaving the data page forgets the remembered key, so the next visit follows the search's
        // choice.
        m_chaveLembrada = QVariant();
        qApropfinanCCusto->Close();
        qSelFinApropFinan->Close();
        SalvarTudo->setEnabled(true);
        CarregarTudo->setEnabled(true);
        return;
    }
    // A remembered key, set when a save is accepted, takes precedence over the search row.
    QVariant chave = m_chaveLembrada;
    if (!chave.isValid()) {
        bool ok = false;
        // The ID text is trimmed and parsed: " 42 " gives 42, while a blank or non-numeric value
        // gives -1 and opens an empty result.
        const qint64 escolhida = lkfApropFinan->GetFieldValue(QStringLiteral("ID")).trimmed().toLongLong(&ok);
        chave = ok ? escolhida : qint64(-1);
    }
    qSelFinApropFinan->Close();
    qSelFinApropFinan->SetParamByName(QStringLiteral("PK_APROPFINAN"), chave);
    qSelFinApropFinan->Open();
    // The code as loaded is kept, so saving the row with its own code is not reported as a
    // duplicate.
    m_codigoAntes = qSelFinApropFinan->IsEmpty() ? QString() : TFinRegistro::Texto(qSelFinApropFinan, "APELIDO");
    // Link editing stays off until New or Edit.
    btnSelecionar->setEnabled(false);
    ContaContabilCusto->setEnabled(false);
    SetModoEdicao(false);
}

bool TmanApropFinan::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanApropFinan::ValidaDados()
{
    using namespace manapropfinan;
    const QString codigo = TFinRegistro::Texto(qSelFinApropFinan, "APELIDO");
    // A code of "0" is refused just like an empty one.
    if (codigo.isEmpty() || codigo == QLatin1String("0")) {
        MensagemCampoEmBranco(QStringLiteral("Código"));
        Apelido->setFocus();
        return false;
    }
    if (TFinRegistro::Texto(qSelFinApropFinan, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descrição"));
        Descricao->setFocus();
        return false;
    }
    if (TFinRegistro::Texto(qSelFinApropFinan, "TIPO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Tipo de Movimento"));
        TipoMovto->setFocus();
        return false;
    }
    return true;
}

void TmanApropFinan::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace manapropfinan;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        // New always clears the previous code, so any code typed is checked against the table.
        // Edit keeps the loaded code, so saving without changing it passes.
        m_codigoAntes = operation == kxNavNovo || qSelFinApropFinan->IsEmpty() ? QString()
                                                                                : TFinRegistro::Texto(qSelFinApropFinan, "APELIDO");
        btnSelecionar->setEnabled(true);
        ContaContabilCusto->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        // A save while the dataset is not in edit or insert state leaves trap untouched.
        if (!TFinRegistro::Editando(qSelFinApropFinan))
            break;
        // Uppercasing comes before the duplicate check, so the table is searched for the stored
        // form: "abc" is checked as "ABC".
        TFinRegistro::Maiusculas(qSelFinApropFinan, {"APELIDO", "DESCRICAO", "CONTACONTABIL"});
        const QString codigo = TFinRegistro::Texto(qSelFinApropFinan, "APELIDO");
        bool repetido = false;
        // The database is queried only when the code differs from m_codigoAntes. ValidaDados still
        // runs after a duplicate, so its message can follow the first one.
        if (!codigo.isEmpty() && codigo != m_codigoAntes
            && RecordExistsByValues(TFinRegistro::Conexao(qSelFinApropFinan), QStringLiteral("FINAPROPFINAN"),
                                    {QStringLiteral("APELIDO")}, {codigo})) {
            Mensagem(QStringLiteral("Atenção, Já existe um registro com esse códgio!"), 0);
            repetido = true;
        }
        trap = ValidaDados() && !repetido;
        if (trap) {
            // Pending links are only posted here; they are applied in
            // ToolNavigator1AfterManagerRec once the save succeeds.
            m_chaveLembrada = ChaveAtual();
            if (TFinRegistro::Editando(qApropfinanCCusto))
                qApropfinanCCusto->Post();
        }
        break;
    }
    default:
        break;
    }
}

void TmanApropFinan::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manapropfinan;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        // New appropriations start active.
        qSelFinApropFinan->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        SetModoEdicao(true);
        // Carregar is enabled only for a new row, which a file can fill, and Salvar only when
        // editing an existing one.
        Carregar->setEnabled(true);
        Salvar->setEnabled(false);
        break;
    case kxNavEditar:
        SetModoEdicao(true);
        Carregar->setEnabled(false);
        Salvar->setEnabled(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        // On failure only the error message is shown; the edit mode and buttons stay as they were,
        // so the operation can be retried.
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        if (operation == kxNavGravar) {
            // The links go with the appropriation; a key brought by a file
            // moves the generator past it.
            if (qApropfinanCCusto->Active())
                qApropfinanCCusto->ApplyChanges();
            TApropFinanHandle::AjustaGerador(TFinRegistro::Conexao(qSelFinApropFinan), QStringLiteral("FINAPROPFINAN"),
                                             QStringLiteral("PK_APROPFINAN"));
            // The key is remembered again after the save, so a new row is reopened by the key it
            // was given.
            m_chaveLembrada = ChaveAtual();
        }
        // A commit is made only when the appropriation's connection has an open transaction.
        if (TFinRegistro::Conexao(qSelFinApropFinan)->InTransaction())
            TFinRegistro::Conexao(qSelFinApropFinan)->Commit();
        // The saved code becomes the baseline for the next duplicate check.
        m_codigoAntes = qSelFinApropFinan->IsEmpty() ? QString() : TFinRegistro::Texto(qSelFinApropFinan, "APELIDO");
        SetModoEdicao(false);
        Salvar->setEnabled(false);
        Carregar->setEnabled(false);
        btnSelecionar->setEnabled(false);
        ContaContabilCusto->setEnabled(false);
        break;
    case kxNavCancelar:
        SetModoEdicao(false);
        Salvar->setEnabled(false);
        Carregar->setEnabled(false);
        btnSelecionar->setEnabled(false);
        ContaContabilCusto->setEnabled(false);
        break;
    default:
        break;
    }
}

QString TmanApropFinan::TextoCusto(const QVariant& centroCusto) const
{
    // The lookup uses the default connection, not the datasets' connection, and reads the code and
    // description of the cost center.
    const QVariant info = KxLocateInfo(TKxConnection::GetDefault(), QStringLiteral("CONCENTROCUSTO"),
                                       {QStringLiteral("PK_CENTROCUSTO")}, {centroCusto},
                                       {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")});
    // A missing or null result gives "Não localizado."; code 10 with description ADM gives "10 -
    // ADM".
    if (!info.isValid() || info.isNull())
        return QStringLiteral("Não localizado.");
    const QVariantList valores = info.toList();
    return valores.value(0).toString() + QStringLiteral(" - ") + valores.value(1).toString();
}

void TmanApropFinan::btnSelecionarClick()
{
    // Clicks are ignored unless the appropriation is being edited.
    if (!TFinRegistro::Editando(qSelFinApropFinan))
        return;
    QStringList atuais;
    // Collects the keys of the current links, walking the dataset to its end.
    qApropfinanCCusto->First();
    while (!qApropfinanCCusto->Eof()) {
        atuais << qApropfinanCCusto->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsString();
        qApropfinanCCusto->Next();
    }
    TmanConsCCusto dialogo(this);
    dialogo.Selecionados = atuais;
    // The dialog starts with the current keys selected and leaves the final selection in
    // Selecionados.
    dialogo.Executa();
    const QStringList escolhidos = dialogo.Selecionados;
    // An empty selection returns with every link unchanged, so this dialog cannot remove the last
    // link.
    if (escolhidos.isEmpty())
        return;
    TKxWaitGuard espera(QStringLiteral("Anexando informações ..."));
    // Example: current {1, 2} and chosen {2, 3}: 3 is appended with a blank account, 1 is located
    // and deleted, and 2 keeps its account.
    for (const QString& chave : escolhidos) {
        if (atuais.contains(chave))
            continue;
        qApropfinanCCusto->Append();
        qApropfinanCCusto->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsLargeInt(chave.toLongLong());
        qApropfinanCCusto->FieldByName(QStringLiteral("CONTACONTABIL"))->Clear();
        qApropfinanCCusto->Post();
    }
    for (const QString& chave : atuais) {
        if (escolhidos.contains(chave))
            continue;
        if (qApropfinanCCusto->Locate(QStringLiteral("FK_CENTROCUSTO"), chave.toLongLong()))
            qApropfinanCCusto->Delete();
    }
}

void TmanApropFinan::SalvarExecute()
{
    const QString arquivo =
        EscolheArquivo(true, QStringLiteral("Salvar Apropriação Financeira"), QStringLiteral("ApropFinan.afn"));
    if (arquivo.isEmpty())
        return;
    // Saves the appropriation under the current key; with no record open, that key is -1.
    TApropFinanFacade::SalvaApropriacao(ChaveAtual().toLongLong(), arquivo);
    CaixaMensagem(QStringLiteral("O Arquivo ") + arquivo + QStringLiteral(" foi salvo corretamente!"),
                  QStringLiteral("Apropriação Financeira"), 0, 0);
}

void TmanApropFinan::CarregarClick()
{
    const QString arquivo =
        EscolheArquivo(false, QStringLiteral("Abrir Apropriação Financeira"), QStringLiteral("ApropFinan.afn"));
    if (arquivo.isEmpty())
        return;
    // The file is read into qSelFinApropFinan by the facade.
    TApropFinanFacade::CarregaApropriacao(qSelFinApropFinan, arquivo);
    // The loaded row waits, still being edited, for the screen's Save.
    if (!TFinRegistro::Editando(qSelFinApropFinan) && !qSelFinApropFinan->IsEmpty())
        qSelFinApropFinan->Edit();
    CaixaMensagem(QStringLiteral("O Arquivo ") + arquivo + QStringLiteral(" foi carregado corretamente!"),
                  QStringLiteral("Apropriação Financeira"), 0, 0);
}

void TmanApropFinan::SalvarTudoClick()
{
    const QString arquivo = EscolheArquivo(true, QStringLiteral("Salvar lista de apropriações"),
                                           QStringLiteral("ApropFinanCpto.aft"));
    if (arquivo.isEmpty())
        return;
    TApropFinanFacade::SalvaLista(arquivo);
    CaixaMensagem(QStringLiteral("O Arquivo ") + arquivo
                      + QStringLiteral(" com a lista de apropriações financeiras foi salvo corretamente!"),
                  QStringLiteral("Lista de Apropriações Financeiras"), 0, 0);
}

void TmanApropFinan::CarregarTudoClick()
{
    const QString arquivo = EscolheArquivo(false, QStringLiteral("Abrir Arquivo de Lista de Apropriações Financeira"),
                                           QStringLiteral("ApropFinanCpto.aft"));
    if (arquivo.isEmpty())
        return;
    // The facade loads the whole list into the same dataset; unlike CarregarClick, no edit state
    // is forced afterwards.
    TApropFinanFacade::CarregaLista(qSelFinApropFinan, arquivo);
    CaixaMensagem(QStringLiteral("O Arquivo ") + arquivo
                      + QStringLiteral(" com a lista de apropriações financeiras foi carregado corretamente!"),
                  QStringLiteral("Lista de Apropriações Financeiras"), 0, 0);
}
