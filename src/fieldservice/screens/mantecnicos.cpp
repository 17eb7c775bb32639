/*
 * Builds the technicians' screen. It has a search page whose lookup runs when shown, and a data
 * page with the technician's fields and a grid of machine lines. The lines come from
 * qManTecnicoEquipamento, a dataset created with qManTecnico as its master. Entering the data page
 * reopens both datasets for the key in m_chave. That key comes from a CONSULTATECNICO message or,
 * failing that, from the lookup's chosen row. The main navigator's handlers normalise, validate
 * and confirm the technician, posting any pending machine line with it, while a second navigator
 * handles machine lines alone. The EquipAssociaEquipAosTecnicos setting both shows the machine
 * group and makes a machine line mandatory on a full check.
 */
#include "mantecnicos.h"

#include "config.h"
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
#include "kxnumberutils.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "msgstack.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

TmanTecnicos::TmanTecnicos(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using TConsulta = TdmMan::TConsulta;
    setObjectName(QStringLiteral("manTecnicos"));
    SetCaption(QStringLiteral("Técnicos"));
    qManTecnico = DmMan()->Cria(TConsulta::qManTecnico, this);
    // Created under qManTecnico, so its lines follow the technician.
    qManTecnicoEquipamento = DmMan()->Cria(TConsulta::qManTecnicoEquipamento, this, qManTecnico);
    dsManTecnico = new TKxDataSource(this);
    dsManTecnico->SetDataSet(qManTecnico);
    DsManTecnicoEquipamento = new TKxDataSource(this);
    DsManTecnicoEquipamento->SetDataSet(qManTecnicoEquipamento);

    lkfTecnico = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("lkfTecnico"));
    // Showing the screen runs its search.
    lkfTecnico->AutoExec = true;

    PanelEdit = new QGroupBox(QString(), KxPagDados);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto* grade = new QGridLayout(PanelEdit);
    grade->setContentsMargins(12, 28, 12, 12);
    grade->setVerticalSpacing(24);
    auto edit = [this](const char* nome, const QString& rotulo) {
        return TFinRegistro::Edit(PanelEdit, nome, rotulo, dsManTecnico, nome);
    };
    PK_TECNICO = edit("PK_TECNICO", QStringLiteral("Código"));
    PK_TECNICO->SetReadOnly(true);
    PK_TECNICO->setEnabled(false);
    NOME = edit("NOME", QStringLiteral("Nome"));
    CPF = edit("CPF", QStringLiteral("CPF"));
    // The CPF edit is masked in the 999.999.999-99 pattern, and both phone edits use (99)
    // 9999-9999.
    CPF->SetMascara(QStringLiteral("999.999.999-99;0; "));
    RG = edit("RG", QStringLiteral("RG"));
    FUNCAO = edit("FUNCAO", QStringLiteral("Função"));
    DEPTO = edit("DEPTO", QStringLiteral("Departamento"));
    FONE = edit("FONE", QStringLiteral("Fone"));
    FONE->SetMascara(QStringLiteral("(99) 9999-9999;0; "));
    FONECEL = edit("FONECEL", QStringLiteral("Celular"));
    FONECEL->SetMascara(QStringLiteral("(99) 9999-9999;0; "));
    EMAIL = edit("EMAIL", QStringLiteral("E-mail"));
    ATIVO = new TLabelDbCheckBox(PanelEdit);
    ATIVO->setObjectName(QStringLiteral("ATIVO"));
    ATIVO->setText(QStringLiteral("Ativo"));
    // The check box stores "1" when checked and "0" when not.
    ATIVO->SetValueChecked(QStringLiteral("1"));
    ATIVO->SetValueUnchecked(QStringLiteral("0"));
    ATIVO->SetDataSource(dsManTecnico);
    ATIVO->SetDataField(QStringLiteral("ATIVO"));
    grade->addWidget(PK_TECNICO, 0, 0);
    grade->addWidget(NOME, 0, 1, 1, 2);
    grade->addWidget(CPF, 1, 0);
    grade->addWidget(RG, 1, 1);
    grade->addWidget(ATIVO, 1, 2);
    grade->addWidget(FUNCAO, 2, 0);
    grade->addWidget(DEPTO, 2, 1);
    grade->addWidget(FONE, 3, 0);
    grade->addWidget(FONECEL, 3, 1);
    grade->addWidget(EMAIL, 4, 0, 1, 3);
    grade->setColumnStretch(2, 1);

    gbEquipamentos = new QGroupBox(QStringLiteral(" Equipamentos de Manutenção do Técnico "), KxPagDados);
    gbEquipamentos->setObjectName(QStringLiteral("gbEquipamentos"));
    auto* equipamentos = new QVBoxLayout(gbEquipamentos);
    ToolNavigator_Equipamentos = new TKxToolNavigator(gbEquipamentos);
    ToolNavigator_Equipamentos->setObjectName(QStringLiteral("ToolNavigator_Equipamentos"));
    FK_EQUIPAMENTO = new TKxLocateCode(gbEquipamentos);
    FK_EQUIPAMENTO->setObjectName(QStringLiteral("FK_EQUIPAMENTO"));
    FK_EQUIPAMENTO->SetCaption(QStringLiteral("Equipamento"));
    FK_EQUIPAMENTO->LocateTable = QStringLiteral("MANEQUIPAMENTO");
    FK_EQUIPAMENTO->SetLocateKeyField(QStringLiteral("PK_EQUIPAMENTO"));
    FK_EQUIPAMENTO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_EQUIPAMENTO->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_EQUIPAMENTO->LocateListFields = QStringLiteral("FK_PRODUTO, TIPO, MODELOMAQUINA, SERIE, IDENTIFICACAOINTERNA");
    // Only machines with ATIVO = '1' are offered.
    FK_EQUIPAMENTO->SetLocateWhere(QStringLiteral("ATIVO = '1'"));
    FK_EQUIPAMENTO->SetDataSource(DsManTecnicoEquipamento);
    FK_EQUIPAMENTO->SetDataField(QStringLiteral("FK_EQUIPAMENTO"));
    dbgEquipamentos = new TKxDbGrid(gbEquipamentos);
    dbgEquipamentos->setObjectName(QStringLiteral("dbgEquipamentos"));
    dbgEquipamentos->SetDataSource(DsManTecnicoEquipamento);
    // Three columns show FK_EQUIPAMENTO; the one titled "Descrição do Equipamento" has its text
    // replaced in OnBeforeMask.
    dbgEquipamentos->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("Cód.Eqpto."), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("Descrição do Equipamento"), 260),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_TECNICO"), QStringLiteral("Cód.Técnico"), 80),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("Cód.Equipto."), 80)};
    dbgEquipamentos->ColumnsChanged();
    dbgEquipamentos->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool,
                                           const TKxDbGridColumn& column) {
        // Only that titled column is rewritten, and only when it has a field; every other cell
        // keeps its own text.
        if (!field || column.Title != QLatin1String("Descrição do Equipamento"))
            return;
        // The machine's description; empty when it is not found.
        const QVariant achado = KxLocateInfo(TKxConnection::GetDefault(), QStringLiteral("MANEQUIPAMENTO"),
                                             {QStringLiteral("PK_EQUIPAMENTO")}, {field->AsString()},
                                             {QStringLiteral("DESCRICAO")});
        const QVariantList valores = achado.toList();
        text = valores.isEmpty() ? QString() : valores.first().toString();
    };
    equipamentos->addWidget(ToolNavigator_Equipamentos);
    equipamentos->addWidget(FK_EQUIPAMENTO);
    equipamentos->addWidget(dbgEquipamentos, 1);

    // Without a layout on the data page, neither panel is placed on it.
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(PanelEdit);
        layout->addWidget(gbEquipamentos, 1);
    }
    // Leaving these runs their own check alone.
    for (TLabelDBEdit* campo : {NOME, RG, DEPTO}) {
        // The check runs only while the technician is being edited; on failure ValidaDados has
        // already shown the message, and EKxAbort is thrown.
        campo->OnExit = [this, campo](QWidget*) {
            if (TFinRegistro::Editando(qManTecnico) && !ValidaDados(campo->objectName()))
                throw EKxAbort();
        };
    }
}

TmanTecnicos::~TmanTecnicos() = default;

void TmanTecnicos::FormCreate()
{
    // Before the base prepares the item navigators, which keeps these handlers.
    ToolNavigator_Equipamentos->SetKxDataSet(qManTecnicoEquipamento);
    // Ties the line navigator to the technician as its master dataset.
    ToolNavigator_Equipamentos->SetDataSetDBMestre(qManTecnico);
    ToolNavigator_Equipamentos->ActionCommit = true;
    ToolNavigator_Equipamentos->OnBeforeManagerRec = [this](int operation, bool& trap) {
        EquipamentosBeforeManagerRec(operation, trap);
    };
    ToolNavigator_Equipamentos->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        EquipamentosAfterManagerRec(operation, erroTrans);
    };
    // The base setup runs only after the line handlers are in place.
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qManTecnico);
    // The machine group shows only when the setting is on.
    gbEquipamentos->setVisible(GetConfigGeral()->IsSet(QStringLiteral("EquipAssociaEquipAosTecnicos")));
    // The screen opens on the search page with the technician's fields locked.
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TmanTecnicos::FormActivate()
{
    TFormPadraoSql::FormActivate();
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, lkfTecnico,
                               QStringLiteral("SELECT PK_Tecnico as \"Código\", Nome, CPF, RG, Funcao as \"Função\", "
                                              "Depto as \"Departamento\"\nFROM MANTECNICO"));
}

void TmanTecnicos::closeEvent(QCloseEvent* event)
{
    // When PermiteFechar refuses, the window stays open and no dataset is closed; otherwise the
    // detail is closed before its master.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qManTecnicoEquipamento->Close();
    qManTecnico->Close();
    TFormPadraoSql::closeEvent(event);
}

void TmanTecnicos::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    // Needs at least two parameters: the name CONSULTATECNICO in any case, then the key. For
    // example ("ConsultaTecnico", " 42 ") gives m_chave "42". A key that is not a whole number
    // leaves the screen as it was.
    if (params.size() < 2 || params[0].toString().toUpper() != QLatin1String("CONSULTATECNICO"))
        return;
    bool ok = false;
    const qint64 chave = params[1].toString().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    m_chave = QString::number(chave);
    // The search tab is hidden, so the screen stays on the requested technician.
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
}

void TmanTecnicos::HabilitaEdicao(bool sim)
{
    PanelEdit->setEnabled(sim);
    // The machine group stays enabled whatever sim is; only the technician's panel follows it.
    gbEquipamentos->setEnabled(true);
    if (sim && TFinRegistro::Editando(qManTecnico) && PK_TECNICO->isEnabled())
        PK_TECNICO->setFocus();
}

void TmanTecnicos::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // Both datasets are closed on every page change and reopened below only for the data page.
    SetDataSetsActive({qManTecnico, qManTecnicoEquipamento}, false);
    if (KxPageControl->currentWidget() != KxPagDados) {
        // Leaving the data page clears the key, so the next entry takes the lookup's choice.
        m_chave.clear();
        HabilitaEdicao(false);
        return;
    }
    if (m_chave.isEmpty())
        m_chave = QString::number(TFinRegistro::ChaveEscolhida(lkfTecnico));
    qManTecnico->SetParamByName(QStringLiteral("PK_TECNICO"), m_chave.toLongLong());
    qManTecnico->Open();
    // When no technician was found, the lines are opened with key -1 instead of a technician's
    // key.
    qManTecnicoEquipamento->SetParamByName(
        QStringLiteral("PK_TECNICO"),
        qManTecnico->IsEmpty() ? QVariant(qint64(-1)) : qManTecnico->FieldByName(QStringLiteral("PK_TECNICO"))->Value());
    qManTecnicoEquipamento->Open();
    if (!qManTecnico->IsEmpty()) {
        // The controls show the stored values.
        qManTecnico->Edit();
        qManTecnico->Cancel();
    }
    HabilitaEdicao(false);
}

bool TmanTecnicos::KxPageControlChanging()
{
    // A page change needs both the base's consent and PermiteSairEdicao on the main navigator.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanTecnicos::ValidaDados(const QString& campo)
{
    // Shows the message, focuses the control only if it can take focus, and returns false so each
    // check can return it directly.
    auto falha = [](const QString& mensagem, QWidget* controle) {
        Mensagem(mensagem);
        if (controle->isEnabled() && controle->isVisible())
            controle->setFocus();
        return false;
    };
    // An empty name runs every check; otherwise only a case-insensitive match runs, e.g. "nome"
    // runs just the Nome check. The checks run in order, and the first failure ends the call.
    auto checa = [&](const char* nome) { return campo.isEmpty() || campo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0; };
    if (checa("NOME") && TFinRegistro::Texto(qManTecnico, "NOME").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Nome\""), NOME);
    if (checa("CPF")) {
        const QString cpf = TFinRegistro::Texto(qManTecnico, "CPF");
        if (cpf.isEmpty())
            return falha(QStringLiteral("Obrigatório informar o campo \"CPF\""), CPF);
        // A non-empty CPF must also pass ValidaCPFCNPJ with kind "F".
        if (!ValidaCPFCNPJ(cpf, QStringLiteral("F")))
            return falha(QStringLiteral("Campo \"CPF\" inválido !"), CPF);
    }
    if (checa("RG") && TFinRegistro::Texto(qManTecnico, "RG").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"RG\""), RG);
    if (checa("FUNCAO") && TFinRegistro::Texto(qManTecnico, "FUNCAO").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Função\""), FUNCAO);
    if (checa("DEPTO") && TFinRegistro::Texto(qManTecnico, "DEPTO").isEmpty())
        return falha(QStringLiteral("Obrigatório informar o campo \"Departamento\""), DEPTO);
    // The machine-line check runs only on a full check with the setting on.
    if (campo.isEmpty() && GetConfigGeral()->IsSet(QStringLiteral("EquipAssociaEquipAosTecnicos"))) {
        // There is no line when the detail is closed, or empty and not inserting; a line being
        // inserted still needs its FK_EQUIPAMENTO.
        const bool semLinha = !qManTecnicoEquipamento->Active() ||
                              (qManTecnicoEquipamento->IsEmpty() && qManTecnicoEquipamento->State() != dsInsert);
        if (semLinha || TFinRegistro::Texto(qManTecnicoEquipamento, "FK_EQUIPAMENTO").isEmpty())
            return falha(QStringLiteral("Obrigatório informar o campo \"Equipamento\""), FK_EQUIPAMENTO);
    }
    return true;
}

void TmanTecnicos::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // The base handler runs first, and a refusal from it ends here.
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavDeletar) {
        // A deletion goes ahead only when ConfirmaExclusao agrees.
        trap = ConfirmaExclusao();
    } else if (operation == kxNavGravar && TFinRegistro::Editando(qManTecnico)) {
        // The key is read before saving, and then the text fields are upper-cased. The e-mail is
        // lower-cased, and it is written back only when that changes it.
        m_chave = TFinRegistro::Texto(qManTecnico, "PK_TECNICO");
        TFinRegistro::Maiusculas(qManTecnico, {"NOME", "RG", "FUNCAO", "DEPTO"});
        const QString email = TFinRegistro::Texto(qManTecnico, "EMAIL");
        if (email != email.toLower())
            qManTecnico->FieldByName(QStringLiteral("EMAIL"))->SetAsString(email.toLower());
        // The save goes on only if every check passes.
        trap = ValidaDados();
        if (trap) {
            // A line with its machine travels with the technician.
            if (TFinRegistro::Editando(qManTecnicoEquipamento))
                qManTecnicoEquipamento->Post();
            HabilitaEdicao(false);
        }
    }
}

void TmanTecnicos::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        NOME->setFocus();
        break;
    case kxNavGravar:
        if (!erroTrans) {
            // After a successful save the key is read again and the record confirmed, so m_chave
            // names the stored technician.
            m_chave = TFinRegistro::Texto(qManTecnico, "PK_TECNICO");
            TFinRegistro::Confirma(qManTecnico);
        }
        // Fields stay enabled only if the dataset is still being edited after the save.
        HabilitaEdicao(TFinRegistro::Editando(qManTecnico));
        break;
    case kxNavDeletar:
        if (!erroTrans)
            TFinRegistro::Confirma(qManTecnico);
        HabilitaEdicao(false);
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}

void TmanTecnicos::EquipamentosBeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavDeletar) {
        // Only a "yes" answer lets the deletion proceed, and m_excluindoLinha remembers it for the
        // after-handler.
        trap = Pergunta(QStringLiteral("Confirma \"exclusão\" deste registro")) == IDYES;
        m_excluindoLinha = trap;
    } else if (operation == kxNavGravar) {
        // A line without a machine is not saved; focus moves to the machine field when it can take
        // it.
        if (TFinRegistro::Texto(qManTecnicoEquipamento, "FK_EQUIPAMENTO").isEmpty()) {
            Mensagem(QStringLiteral("Obrigatório informar o campo \"Equipamento\""));
            if (FK_EQUIPAMENTO->isEnabled() && FK_EQUIPAMENTO->isVisible())
                FK_EQUIPAMENTO->setFocus();
            trap = false;
        }
    }
}

void TmanTecnicos::EquipamentosAfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
        FK_EQUIPAMENTO->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        // Both a deletion and a save are confirmed only without a transaction error, and the
        // deletion flag is cleared whatever the outcome.
        if (!erroTrans)
            TFinRegistro::Confirma(qManTecnicoEquipamento);
        // Told only once the deletion is committed.
        if (operation == kxNavDeletar && m_excluindoLinha && !erroTrans)
            Mensagem(QStringLiteral("Exclusão Realizada !"));
        m_excluindoLinha = false;
        break;
    default:
        break;
    }
}
