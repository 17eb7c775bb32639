/*
 * Builds and runs the machine register screen. A search page lists the session company's machines.
 * The data page loads one machine by number into qManEquipamento, bound through dsManEquipamento
 * to the edit controls, with a frame of preventive maintenance items below. Each time the data
 * page is entered, the record and its items are reloaded. The tool navigator's before and after
 * hooks confirm deletions, run the save checks and switch the panels on or off. qGrupoEquipamento
 * remembers the last product group, and a new machine starts with it. Field checks go through a
 * TClassEquipamento bound to the query. The date picker follows the typed date of manufacture.
 */
#include "manequipamento.h"

#include "manequipamentoitem.h"

#include "classequipamento.h"
#include "config.h"
#include "dmman.h"
#include "finregistro.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manconsequipamentos.h"
#include "msgstack.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace manequipamento {

// Builds a data-aware checkbox on the field of the same name as the control, storing "1" when
// ticked and "0" when not.
TLabelDbCheckBox* Check(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& texto)
{
    auto* c = new TLabelDbCheckBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setText(texto);
    c->SetValueChecked(QStringLiteral("1"));
    c->SetValueUnchecked(QStringLiteral("0"));
    c->SetDataSource(ds);
    c->SetDataField(QString::fromLatin1(nome));
    return c;
}

// Builds a product lookup that is always bound to FK_PRODUTO, whatever nome says; nome only names
// the control. It searches FatProduto by Descricao, offers only rows whose PRODATIVO is '1', and
// stores Pk_Produto.
TKxLocateCode* Produto(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo)
{
    auto* l = new TKxLocateCode(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(rotulo);
    l->LocateTable = QStringLiteral("FatProduto");
    l->SetLocateKeyField(QStringLiteral("Pk_Produto"));
    l->SetLocateSearchFields(QStringLiteral("Descricao"));
    l->SetLocateDisplayField(QStringLiteral("Descricao"));
    l->SetLocateWhere(QStringLiteral("PRODATIVO = '1'"));
    l->SetDataSource(ds);
    l->SetDataField(QStringLiteral("FK_PRODUTO"));
    return l;
}

// Builds a field definition for a memory dataset; the size is 0 unless one is given.
TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

bool Editando(TKxClientDataSet* q)
{
    return TFinRegistro::Editando(q);
}

// Gives an empty string when the dataset is closed, or empty and not inserting, so a blank screen
// can be read without a current record. A new row being inserted into an empty set is still read.
QString Texto(TKxDataSet* q, const char* campo)
{
    if (!q->Active() || (q->IsEmpty() && q->State() != dsInsert))
        return QString();
    return TFinRegistro::Texto(q, campo);
}

} // namespace manequipamento

// Deleter for m_equipamento: the object is released through Free, not delete.
void TmanEquipamento::TLiberaEquipamento::operator()(TClassEquipamento* e) const
{
    e->Free();
}

TmanEquipamento::TmanEquipamento(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manequipamento;
    using TConsulta = TdmMan::TConsulta;
    setObjectName(QStringLiteral("manEquipamento"));
    SetCaption(QStringLiteral("Equipamentos"));
    // Both queries come from the shared data module and are owned by this form; the data source
    // and all controls bind to qManEquipamento.
    qManEquipamento = DmMan()->Cria(TConsulta::qManEquipamento, this);
    qSituacaoEquipamento = DmMan()->Cria(TConsulta::qSituacaoEquipamento, this);
    qGrupoEquipamento = new TKxDataSet(this);
    qGrupoEquipamento->Name = QStringLiteral("qGrupoEquipamento");
    // A single 30-character FK_Produto field; the dataset itself is created in FormCreate.
    qGrupoEquipamento->FieldDefs() = {Def("FK_Produto", ftString, 30)};
    dsManEquipamento = new TKxDataSource(this);
    dsManEquipamento->SetDataSet(qManEquipamento);

    lkfEquipamento = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("lkfEquipamento"));
    // KxPageControlChange reads this column of the chosen search row to decide which machine to
    // load.
    lkfEquipamento->ReturnFromField = QStringLiteral("Número");
    // Showing the screen refreshes its search.
    lkfEquipamento->AutoExec = true;

    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* dados = new QVBoxLayout(pnlDados);
    gbGrupo = new QGroupBox(QStringLiteral(" Grupo do Equipamento  "), pnlDados);
    auto* grupo = new QHBoxLayout(gbGrupo);
    FK_PRODUTO = Produto(gbGrupo, dsManEquipamento, "FK_PRODUTO", QStringLiteral("Código do Produto"));
    grupo->addWidget(FK_PRODUTO);
    dados->addWidget(gbGrupo);

    gbDados = new QGroupBox(QStringLiteral(" Dados do Equipamento "), pnlDados);
    auto* grade = new QGridLayout(gbDados);
    auto edit = [this](const char* nome, const QString& rotulo) {
        return TFinRegistro::Edit(gbDados, nome, rotulo, dsManEquipamento, nome);
    };
    PK_EQUIPAMENTO = edit("PK_EQUIPAMENTO", QStringLiteral("Número do Equipamento"));
    PK_EQUIPAMENTO->setMaxLength(10);
    DESCRICAO = edit("DESCRICAO", QStringLiteral("Descrição"));
    FK_SITUACAOEQUIPAMENTO = new TLabelDBComboBox(gbDados);
    FK_SITUACAOEQUIPAMENTO->setObjectName(QStringLiteral("FK_SITUACAOEQUIPAMENTO"));
    FK_SITUACAOEQUIPAMENTO->SetCaption(QStringLiteral("Situação"));
    FK_SITUACAOEQUIPAMENTO->SetDataSource(dsManEquipamento);
    FK_SITUACAOEQUIPAMENTO->SetDataField(QStringLiteral("FK_SITUACAOEQUIPAMENTO"));
    // Shown only; Grava reads the stored situation from the database, not this control.
    FK_SITUACAOEQUIPAMENTO->SetReadOnly(true);
    MODELOMAQUINA = edit("MODELOMAQUINA", QStringLiteral("Modelo Máquina"));
    SERIE = edit("SERIE", QStringLiteral("Série"));
    FABRICANTE = edit("FABRICANTE", QStringLiteral("Fabricante"));
    POTENCIA = edit("POTENCIA", QStringLiteral("Potência"));
    MODELOMOTOR = edit("MODELOMOTOR", QStringLiteral("Modelo Motor"));
    DIMENSAO = edit("DIMENSAO", QStringLiteral("Dimensão"));
    TIPO = edit("TIPO", QStringLiteral("Tipo"));
    IDENTIFICACAOINTERNA = edit("IDENTIFICACAOINTERNA", QStringLiteral("Identificação Interna"));
    DATAFABRICACAO = edit("DATAFABRICACAO", QStringLiteral("Data Fabricação"));
    DATAFABRICACAO->SetMascara(QStringLiteral("!99/99/9999;1; "));
    dtpFabricacao = new QDateEdit(gbDados);
    dtpFabricacao->setObjectName(QStringLiteral("dtpFabricacao"));
    dtpFabricacao->setCalendarPopup(true);
    dtpFabricacao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The filter catches focus entering the picker, so EntraPicker can seed it from the field
    // before the user picks.
    dtpFabricacao->installEventFilter(this);
    // userDateChanged is emitted only for the user's own changes, so only a date the user picks is
    // written back through PickerMudou.
    connect(dtpFabricacao, &QDateEdit::userDateChanged, this,
            [this](const QDate& data) { KxProtege([&] { PickerMudou(data); }); });
    auto lista = [this](const char* nome, const QString& rotulo) {
        auto* c = new TLabelDBComboBox(gbDados);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(rotulo);
        c->SetDataSource(dsManEquipamento);
        c->SetDataField(QString::fromLatin1(nome));
        return c;
    };
    UNIDADECONTROLE = lista("UNIDADECONTROLE", QStringLiteral("Unidade de Controle"));
    MEDIDOR = lista("MEDIDOR", QStringLiteral("Medidor"));
    VALORBASICO = edit("VALORBASICO", QStringLiteral("Valor Básico"));
    PADRAOVALORBASICO = Check(gbDados, dsManEquipamento, "PADRAOVALORBASICO", QStringLiteral("Considerar Valor como Padrão"));
    ATIVO = Check(gbDados, dsManEquipamento, "ATIVO", QStringLiteral("Ativo"));
    GERAOSSERVICO = Check(gbDados, dsManEquipamento, "GERAOSSERVICO", QStringLiteral("Gerar OS de Serviço"));
    CONTROLAHORIMETRO = Check(gbDados, dsManEquipamento, "CONTROLAHORIMETRO", QStringLiteral("Controla Horimetro"));
    HORIMETROATUAL = edit("HORIMETROATUAL", QStringLiteral("Horimetro Atual"));
    grade->addWidget(PK_EQUIPAMENTO, 0, 0);
    grade->addWidget(DESCRICAO, 0, 1, 1, 2);
    grade->addWidget(FK_SITUACAOEQUIPAMENTO, 0, 3);
    grade->addWidget(MODELOMAQUINA, 1, 0);
    grade->addWidget(SERIE, 1, 1);
    grade->addWidget(FABRICANTE, 1, 2);
    grade->addWidget(POTENCIA, 1, 3);
    grade->addWidget(MODELOMOTOR, 2, 0);
    grade->addWidget(DIMENSAO, 2, 1);
    grade->addWidget(TIPO, 2, 2);
    grade->addWidget(IDENTIFICACAOINTERNA, 2, 3);
    auto* fabricacao = new QHBoxLayout;
    fabricacao->addWidget(DATAFABRICACAO, 1);
    fabricacao->addWidget(dtpFabricacao, 0, Qt::AlignBottom);
    grade->addLayout(fabricacao, 3, 0);
    grade->addWidget(UNIDADECONTROLE, 3, 1);
    grade->addWidget(MEDIDOR, 3, 2);
    grade->addWidget(VALORBASICO, 3, 3);
    grade->addWidget(PADRAOVALORBASICO, 4, 0);
    grade->addWidget(ATIVO, 4, 1);
    grade->addWidget(GERAOSSERVICO, 4, 2);
    grade->addWidget(CONTROLAHORIMETRO, 4, 3);
    grade->addWidget(HORIMETROATUAL, 5, 0);
    dados->addWidget(gbDados);

    gbItensPreventiva = new QGroupBox(QStringLiteral(" Ítens de Manutenção Preventiva "), pnlDados);
    auto* itens = new QVBoxLayout(gbItensPreventiva);
    fraItens = new TmanEquipamentoItem(gbItensPreventiva);
    // The items frame follows qManEquipamento as its master.
    fraItens->DefineMestre(qManEquipamento);
    itens->addWidget(fraItens);
    dados->addWidget(gbItensPreventiva, 1);

    btnConsulta = new QPushButton(QStringLiteral("&Consulta do Equipamento"), KxPagDados);
    btnConsulta->setObjectName(QStringLiteral("btnConsulta"));
    btnConsulta->setToolTip(QStringLiteral("consulta equipamento ..."));
    // Hidden until the data page shows a machine; KxPageControlChange shows it.
    btnConsulta->setVisible(false);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(btnConsulta, 0, Qt::AlignLeft);
        layout->addWidget(pnlDados, 1);
    }
    connect(btnConsulta, &QPushButton::clicked, this, [this] { KxProtege([&] { Consulta(); }); });
    // A machine that ever left keeps its product group.
    dsManEquipamento->OnStateChange = [this](TKxDataSource*) { KxProtege([&] { AtualizaProduto(); }); };
    // The product just left is remembered as the group that the next new machine starts with.
    FK_PRODUTO->OnExit = [this](QWidget*) { SaiProduto(); };
    // Acts only while editing. SaiNumero reloads the items for the typed number, then checks it.
    PK_EQUIPAMENTO->OnExit = [this](QWidget*) {
        if (!manequipamento::Editando(qManEquipamento))
            return;
        SaiNumero();
    };
    // Builds one OnExit handler per field, which throws EKxAbort when that field's check fails
    // while editing. The handler keeps the campo pointer, which the string literals below outlive.
    auto checa = [this](const char* campo) {
        return [this, campo](QWidget*) {
            if (manequipamento::Editando(qManEquipamento) && !ValidaCampo(QString::fromLatin1(campo)))
                throw EKxAbort();
        };
    };
    DATAFABRICACAO->OnEnter = [this](QWidget*) { EntraData(); };
    DATAFABRICACAO->OnExit = [this](QWidget*) { SaiData(); };
    MEDIDOR->OnExit = checa("MEDIDOR");
    UNIDADECONTROLE->OnExit = checa("UNIDADECONTROLE");
    VALORBASICO->OnExit = checa("VALORBASICO");
    HORIMETROATUAL->OnExit = checa("HORIMETROATUAL");
}

TmanEquipamento::~TmanEquipamento()
{
    // Detached first, so state changes of the data source during teardown no longer call into this
    // form.
    dsManEquipamento->OnStateChange = nullptr;
}

void TmanEquipamento::FormCreate()
{
    TFormPadraoSql::FormCreate();
    // With TipoOSManutEquip set, four fields are hidden, the "PÉS" unit is added and the
    // "CONTADOR" meter is added.
    const bool manutencao = GetConfigGeral()->IsSet(QStringLiteral("TipoOSManutEquip"));
    gbItensPreventiva->setVisible(GetConfigGeral()->IsSet(QStringLiteral("EquipOperarItensManPrev")));
    ToolNavigator1->SetKxDataSet(qManEquipamento);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    for (QWidget* w : {static_cast<QWidget*>(POTENCIA), static_cast<QWidget*>(MODELOMOTOR),
                       static_cast<QWidget*>(DIMENSAO), static_cast<QWidget*>(FABRICANTE)})
        w->setVisible(!manutencao);
    // Created here and bound to qManEquipamento; ValidaCampo and Grava use it, so they depend on
    // FormCreate having run.
    m_equipamento.reset(new TClassEquipamento());
    m_equipamento->EnsureDefined();
    m_equipamento->SetValidQry(qManEquipamento);
    // The shown names and the stored codes go by position: choosing "KILOMETRAGEM" stores "KM",
    // and with maintenance on, "PÉS" stores "PES".
    QStringList unidades = {QStringLiteral("HORA"), QStringLiteral("HORA/DIA"), QStringLiteral("KILOMETRAGEM"),
                            QStringLiteral("HORA/QTDE")};
    QStringList codigosUnidade = {QStringLiteral("HR"), QStringLiteral("HD"), QStringLiteral("KM"), QStringLiteral("HQ")};
    QStringList medidores = {QStringLiteral("HORIMETRO"), QStringLiteral("VELOCIMETRO")};
    if (manutencao) {
        unidades << QStringLiteral("PÉS");
        codigosUnidade << QStringLiteral("PES");
        medidores << QStringLiteral("CONTADOR");
    }
    UNIDADECONTROLE->SetItemsKey(codigosUnidade);
    UNIDADECONTROLE->SetItems(unidades);
    MEDIDOR->SetItemsKey(medidores);
    MEDIDOR->SetItems(medidores);
    // Grava treats "D" as the only situation in which the group may change.
    FK_SITUACAOEQUIPAMENTO->SetItemsKey({QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("M")});
    FK_SITUACAOEQUIPAMENTO->SetItems({QStringLiteral("DISPONÍVEL"), QStringLiteral("LOCADO"), QStringLiteral("EM MANUTENÇÃO")});
    qGrupoEquipamento->CreateDataSet();
    // The panels start disabled; only Novo and Editar enable them.
    HabilitaEdicao(false);
}

void TmanEquipamento::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The search SQL is set and run on the first activation only.
    if (m_pesquisaCriada)
        return;
    m_pesquisaCriada = true;
    KxProtege([&] {
        lkfEquipamento->SetSQL(
            {QStringLiteral("SELECT PK_EQUIPAMENTO as \"Número\", Descricao as \"Descrição\","),
             QStringLiteral("DESCSITUACAOEQUIPAMENTO as \"Situação\", FK_PRODUTO as \"Cód Produto\","),
             QStringLiteral("ModeloMaquina as \"Môdelo\", Serie as \"Série\", Fabricante, DataFabricacao as \"Data "
                            "Fabricação\","),
             QStringLiteral("Potencia as \"Potência\", UnidadeControle as \"Unidade Controle\", ValorBasico as "
                            "\"Valor Básico\","),
             QStringLiteral("PadraoValorBasico as \"Considera Valor como Padrão\", FK_Empresas"),
             QStringLiteral("FROM VIEWMANEQUIPAMENTO"), QStringLiteral("WHERE (FK_Empresas = :PK_Empresas)")});
        TKxSearchParam& empresa = lkfEquipamento->Parameters().ParamByName(QStringLiteral("PK_EMPRESAS"));
        empresa.DataType = ftInteger;
        // The parameter takes the session company, so the search lists only that company's
        // machines.
        empresa.Value = TFinRegistro::EmpresaDaSessao();
        lkfEquipamento->Execute();
    });
}

void TmanEquipamento::closeEvent(QCloseEvent* event)
{
    // When PermiteFechar refuses, the window stays open and no dataset is closed.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qGrupoEquipamento->Close();
    fraItens->qEquipamentoItemPrev->Close();
    SetDataSetsActive({qManEquipamento, qSituacaoEquipamento}, false);
    TFormPadraoSql::closeEvent(event);
}

// A "CONSULTAEQUIPAMENTO" message, in any letter case, with the machine number as its second
// parameter hides the search tab and opens the data page. m_numero is set first, so
// KxPageControlChange uses it instead of the search row.
void TmanEquipamento::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.size() < 2 || params[0].toString().toUpper() != QLatin1String("CONSULTAEQUIPAMENTO"))
        return;
    m_numero = params[1].toString().trimmed();
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
}

// When enabling while a record is being edited, focus goes to the number if a product is already
// set, and to the product otherwise, so the group is chosen first.
void TmanEquipamento::HabilitaEdicao(bool sim)
{
    gbGrupo->setEnabled(sim);
    gbDados->setEnabled(sim);
    fraItens->setEnabled(sim);
    if (sim && manequipamento::Editando(qManEquipamento)) {
        if (!manequipamento::Texto(qManEquipamento, "FK_PRODUTO").isEmpty()) {
            if (PK_EQUIPAMENTO->isEnabled())
                PK_EQUIPAMENTO->setFocus();
        } else if (FK_PRODUTO->isEnabled()) {
            FK_PRODUTO->setFocus();
        }
    }
}

// Runs on every state change of the data source. The product is locked once any
// MANSAIDAEQUIPAMENTOITEM row references this number. An empty number, as on a new machine, leaves
// it enabled.
void TmanEquipamento::AtualizaProduto()
{
    if (!qManEquipamento->Active())
        return;
    const QString numero = manequipamento::Texto(qManEquipamento, "PK_EQUIPAMENTO");
    const bool saiu = !numero.isEmpty() &&
                      RecordExistsByValues(TKxConnection::GetDefault(), QStringLiteral("MANSAIDAEQUIPAMENTOITEM"),
                                           {QStringLiteral("FK_EQUIPAMENTO")}, {numero});
    FK_PRODUTO->setEnabled(!saiu);
}

// Keeps at most one row: it appends into an empty dataset and otherwise overwrites the existing
// row. It creates the dataset first if it is not active.
void TmanEquipamento::LembraGrupo(const QString& produto)
{
    if (!qGrupoEquipamento->Active())
        qGrupoEquipamento->CreateDataSet();
    if (qGrupoEquipamento->IsEmpty())
        qGrupoEquipamento->Append();
    else
        qGrupoEquipamento->Edit();
    qGrupoEquipamento->FieldByName(QStringLiteral("FK_Produto"))->SetAsString(produto);
    qGrupoEquipamento->Post();
}

void TmanEquipamento::SaiProduto()
{
    LembraGrupo(manequipamento::Texto(qManEquipamento, "FK_PRODUTO"));
}

// The items are reloaded before the check, so the frame shows the typed number's items even when
// the check then aborts the exit.
void TmanEquipamento::SaiNumero()
{
    fraItens->DefineEquipamento(manequipamento::Texto(qManEquipamento, "PK_EQUIPAMENTO"));
    fraItens->CarregaItens();
    if (!ValidaCampo(QStringLiteral("PK_EQUIPAMENTO")))
        throw EKxAbort();
}

// When CheckField returns false, the field passes with true; otherwise CheckErrorList decides from
// the errors collected.
bool TmanEquipamento::ValidaCampo(const QString& campo)
{
    if (!m_equipamento->CheckField(campo))
        return true;
    return CheckErrorList(m_equipamento->Errors(), this, dsManEquipamento);
}

// Leaving the data page forgets the number, closes the datasets and disables editing. Entering it
// loads the machine in m_numero.
void TmanEquipamento::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        btnConsulta->setVisible(false);
        m_numero.clear();
        SetDataSetsActive({qManEquipamento, qSituacaoEquipamento}, false);
        HabilitaEdicao(false);
        return;
    }
    if (m_numero.isEmpty()) {
        // Falls back to the selected search row, then to "-1", so the parameter is never empty
        // even with no search result.
        m_numero = lkfEquipamento->GetFieldValue(QStringLiteral("Número")).trimmed();
        if (m_numero.isEmpty())
            m_numero = QStringLiteral("-1");
    }
    btnConsulta->setVisible(true);
    // The datasets are closed before the parameter changes, so reopening them runs the query with
    // the new number.
    SetDataSetsActive({qManEquipamento, qSituacaoEquipamento}, false);
    qManEquipamento->SetParamByName(QStringLiteral("PK_EQUIPAMENTO"), m_numero);
    SetDataSetsActive({qManEquipamento, qSituacaoEquipamento}, true);
    if (GetConfigGeral()->IsSet(QStringLiteral("EquipOperarItensManPrev"))) {
        fraItens->DefineEquipamento(manequipamento::Texto(qManEquipamento, "PK_EQUIPAMENTO"));
        fraItens->CarregaItens();
    }
    // The product as loaded; Grava compares the edited product against it.
    m_grupoAbertura = manequipamento::Texto(qManEquipamento, "FK_PRODUTO");
    LembraGrupo(m_grupoAbertura);
    AtualizaProduto();
    HabilitaEdicao(false);
}

bool TmanEquipamento::KxPageControlChanging()
{
    // The page may change only when the base form allows it and PermiteSairEdicao lets the edit be
    // left.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

// Runs as the save check, and its result becomes the navigator's trap. It returns false, leaving
// the record in edit, at the first check that fails.
bool TmanEquipamento::Grava()
{
    const QString numero = manequipamento::Texto(qManEquipamento, "PK_EQUIPAMENTO");
    // 1. Only an available machine changes its group.
    if (!m_grupoAbertura.isEmpty() && m_grupoAbertura != manequipamento::Texto(qManEquipamento, "FK_PRODUTO")) {
        // When the group has changed, the stored situation is read. For example, with "A" loaded,
        // "B" typed and a stored "L", the save stops with a message. An empty m_grupoAbertura, as
        // on a new machine, skips this step.
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(QStringLiteral(
            "SELECT fk_SituacaoEquipamento  FROM  ManEquipamento   WHERE PK_Equipamento = :PK_EQUIPAMENTO")));
        q->SetParamByName(QStringLiteral("PK_EQUIPAMENTO"), numero);
        q->Open();
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("fk_SituacaoEquipamento"))->AsString() != QLatin1String("D")) {
            Mensagem(QStringLiteral("Esta máquina esta locada. Alteração não permitida."));
            return false;
        }
    }
    // 2. A preventive row started and never keyed goes.
    TKxDataSet* itens = fraItens->qEquipamentoItemPrev;
    if (manequipamento::Editando(itens) && itens->FieldByName(QStringLiteral("PK_EQUIPAMENTOITEMPREV"))->AsLargeInt() <= 0)
        itens->Cancel();
    // 3. The machine's checks.
    if (!m_equipamento->ValidateRecord() && !CheckErrorList(m_equipamento->Errors(), this, dsManEquipamento))
        return false;
    // 4.
    HabilitaEdicao(false);
    // 5. A new machine's number must be free.
    if (qManEquipamento->State() == dsInsert &&
        RecordExistsByValues(TKxConnection::GetDefault(), QStringLiteral("MANEQUIPAMENTO"),
                             {QStringLiteral("PK_EQUIPAMENTO")}, {numero})) {
        Mensagem(QStringLiteral("Número do Equipamento ja está sendo Utilizado."));
        HabilitaEdicao(true);
        PK_EQUIPAMENTO->setFocus();
        return false;
    }
    // The pending item row is posted last, once every check has passed.
    if (manequipamento::Editando(itens))
        itens->Post();
    return true;
}

// trap set to false stops the operation; a veto by the base form is kept and skips this form's
// handling.
void TmanEquipamento::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavDeletar) {
        trap = Pergunta(QStringLiteral("Confirma \"exclusão\" do Equipamento ?")) == IDYES;
        // Remembers a confirmed deletion, so the after hook shows the success message only for it.
        m_excluindo = trap;
        if (trap) {
            // The machine as stored, by the number in hand, is what goes.
            qManEquipamento->Close();
            // Reopened by m_numero, the number the page loaded, so the stored row is the one
            // deleted.
            qManEquipamento->SetParamByName(QStringLiteral("PK_EQUIPAMENTO"), m_numero);
            qManEquipamento->Open();
        }
    } else if (operation == kxNavGravar && manequipamento::Editando(qManEquipamento)) {
        trap = Grava();
    }
}

void TmanEquipamento::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        // Clears the loaded group, so Grava skips the situation check for a new machine.
        m_grupoAbertura.clear();
        HabilitaEdicao(true);
        if (GetConfigGeral()->IsSet(QStringLiteral("EquipOperarItensManPrev"))) {
            fraItens->DefineEquipamento(manequipamento::Texto(qManEquipamento, "PK_EQUIPAMENTO"));
            fraItens->CarregaItens();
        }
        // A new machine starts with the remembered group's product, if one is stored.
        if (qGrupoEquipamento->Active() && !qGrupoEquipamento->IsEmpty())
            qManEquipamento->FieldByName(QStringLiteral("FK_PRODUTO"))
                ->SetValue(qGrupoEquipamento->FieldByName(QStringLiteral("FK_Produto"))->Value());
        PK_EQUIPAMENTO->setFocus();
        break;
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
        if (!erroTrans) {
            TFinRegistro::Confirma(qManEquipamento);
            // Told only once the deletion is committed.
            if (m_excluindo)
                Mensagem(QStringLiteral("Exclusão Realizada !"));
        }
        // Reset whether or not the deletion succeeded.
        m_excluindo = false;
        break;
    case kxNavGravar:
        if (!erroTrans) {
            // After a successful save, the next reload and the next group check use the values
            // just saved.
            m_numero = manequipamento::Texto(qManEquipamento, "PK_EQUIPAMENTO");
            m_grupoAbertura = manequipamento::Texto(qManEquipamento, "FK_PRODUTO");
            TFinRegistro::Confirma(qManEquipamento);
        }
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}

// Every event still goes on to the base filter; focus entering the picker only seeds it first.
bool TmanEquipamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == dtpFabricacao && evento->type() == QEvent::FocusIn)
        KxProtege([&] { EntraPicker(); });
    return TFormPadraoSql::eventFilter(objeto, evento);
}

// A pick with no current record is ignored. Otherwise the record is put into edit if it is not
// already, so picking a date starts an edit.
void TmanEquipamento::PickerMudou(const QDate& data)
{
    if (!qManEquipamento->Active() || (qManEquipamento->IsEmpty() && qManEquipamento->State() != dsInsert))
        return;
    if (!manequipamento::Editando(qManEquipamento))
        qManEquipamento->Edit();
    qManEquipamento->FieldByName(QStringLiteral("DATAFABRICACAO"))->SetAsDate(data);
}

// The blocker keeps setDate from emitting. With no stored date, the picker is seeded with the
// connection's date, and PickerMudou is called directly so that date reaches the field as well.
void TmanEquipamento::EntraPicker()
{
    const QString texto = manequipamento::Texto(qManEquipamento, "DATAFABRICACAO");
    const QSignalBlocker bloqueio(dtpFabricacao);
    if (texto.isEmpty()) {
        dtpFabricacao->setDate(TKxConnection::GetDefault()->DATE());
        PickerMudou(dtpFabricacao->date());
    } else {
        dtpFabricacao->setDate(qManEquipamento->FieldByName(QStringLiteral("DATAFABRICACAO"))->AsDate());
    }
}

// Acts only while editing: a null date is filled with the connection's date, then the picker shows
// the field's date without emitting.
void TmanEquipamento::EntraData()
{
    if (!manequipamento::Editando(qManEquipamento))
        return;
    TKxField* data = qManEquipamento->FieldByName(QStringLiteral("DATAFABRICACAO"));
    if (data->IsNull())
        data->SetAsDate(TKxConnection::GetDefault()->DATE());
    const QSignalBlocker bloqueio(dtpFabricacao);
    dtpFabricacao->setDate(data->AsDate());
}

// Copies a non-empty typed date into the picker, with signals blocked, so it is not written back.
void TmanEquipamento::SaiData()
{
    if (manequipamento::Texto(qManEquipamento, "DATAFABRICACAO").isEmpty())
        return;
    const QSignalBlocker bloqueio(dtpFabricacao);
    dtpFabricacao->setDate(qManEquipamento->FieldByName(QStringLiteral("DATAFABRICACAO"))->AsDate());
}

// The query form receives the session company and the current machine number. It goes to
// ExecutaConsulta when that is set, and otherwise runs modally.
void TmanEquipamento::Consulta()
{
    TmanConsEquipamentos consulta(this);
    consulta.CreateForm();
    consulta.Empresa = TFinRegistro::EmpresaDaSessao();
    consulta.Equipamento = manequipamento::Texto(qManEquipamento, "PK_EQUIPAMENTO");
    if (ExecutaConsulta)
        ExecutaConsulta(&consulta);
    else
        consulta.exec();
}
