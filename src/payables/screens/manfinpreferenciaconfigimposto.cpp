#include "manfinpreferenciaconfigimposto.h"

#include "dmfin.h"
#include "finpreferenciahandle.h"
#include "finregistro.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manfinpreferenciaconfigimposto {

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

const QStringList kMeses = {QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
                            QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
                            QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
                            QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};

}  // namespace manfinpreferenciaconfigimposto

TManFinPreferenciaConfigImposto::TManFinPreferenciaConfigImposto(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manfinpreferenciaconfigimposto;
    setObjectName(QStringLiteral("ManFinPreferenciaConfigImposto"));
    SetCaption(QStringLiteral("Cadastro de Configuração de Vencimento de Impostos"));
    qImpostoConfig = DmFin()->qImpostoConfig;
    qImpostoConfigItem = DmFin()->qImpostoConfigItem;
    TKxDataSource* ds = DmFin()->dsImpostoConfig;
    TKxDataSource* dsItem = DmFin()->dsImpostoConfigItem;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_IMPOSTOCONFIG AS \"ID\", FK_IMPOSTO AS \"Código Imposto\", "
                                        "DESCRICAO AS \"Descrição\" FROM FINIMPOSTOCONFIG")});
    LookUpForm1->ReturnFromField = QStringLiteral("ID");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pnlEdicao = new QWidget(KxPagDados);
    pnlEdicao->setObjectName(QStringLiteral("pnlEdicao"));
    auto* cabecalho = new QHBoxLayout(pnlEdicao);
    cabecalho->setContentsMargins(8, 22, 8, 6);
    edtDescricao = Edit(pnlEdicao, ds, "edtDescricao", QStringLiteral("Descrição"), "DESCRICAO");
    edtDescricao->setMaxLength(30);
    lcImposto = new TKxLocateCode(pnlEdicao);
    lcImposto->setObjectName(QStringLiteral("lcImposto"));
    lcImposto->SetCaption(QStringLiteral("Imposto"));
    lcImposto->LocateTable = QStringLiteral("FinImposto");
    lcImposto->SetLocateKeyField(QStringLiteral("PK_IMPOSTO"));
    lcImposto->SetLocateSearchFields(QStringLiteral("Descricao"));
    lcImposto->SetLocateDisplayField(QStringLiteral("Descricao"));
    lcImposto->SetDataSource(ds);
    lcImposto->SetDataField(QStringLiteral("FK_IMPOSTO"));
    cabecalho->addWidget(edtDescricao, 1);
    cabecalho->addWidget(lcImposto, 1);

    grpAgendamento = new QGroupBox(QStringLiteral(" Agendamento "), KxPagDados);
    grpAgendamento->setObjectName(QStringLiteral("grpAgendamento"));
    auto* coluna = new QVBoxLayout(grpAgendamento);
    ToolNavigator2 = new TKxToolNavigator(grpAgendamento);
    ToolNavigator2->setObjectName(QStringLiteral("ToolNavigator2"));
    coluna->addWidget(ToolNavigator2);
    auto* campos = new QHBoxLayout();
    campos->setContentsMargins(0, 18, 0, 0);
    edtDiaInicial = Edit(grpAgendamento, dsItem, "edtDiaInicial", QStringLiteral("Dia Inicial"), "PERIODO_DIAINICIAL");
    edtDiaFinal = Edit(grpAgendamento, dsItem, "edtDiaFinal", QStringLiteral("Dia Final"), "PERIODO_DIAFINAL");
    cbMes = new TKxDBComboBox(grpAgendamento);
    cbMes->setObjectName(QStringLiteral("cbMes"));
    cbMes->SetCaption(QStringLiteral("Mês do Intervalo"));
    cbMes->SetItems(kMeses);
    QStringList chaves;
    for (int mes = 1; mes <= 12; ++mes)
        chaves << QString::number(mes);
    cbMes->SetItemsKey(chaves);
    cbMes->SetDataSource(dsItem);
    cbMes->SetDataField(QStringLiteral("PERIODO_MES"));
    edtDataPagamento = Edit(grpAgendamento, dsItem, "edtDataPagamento", QStringLiteral("Data Pagamento"), "DTPAGAMENTO");
    campos->addWidget(edtDiaInicial);
    campos->addWidget(edtDiaFinal);
    campos->addWidget(cbMes);
    campos->addWidget(edtDataPagamento);
    coluna->addLayout(campos);
    grdAgendamento = new TKxDbGrid(grpAgendamento);
    grdAgendamento->setObjectName(QStringLiteral("grdAgendamento"));
    grdAgendamento->SetDataSource(dsItem);
    grdAgendamento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto col = &TKxDbGridColumn::SomenteLeitura;
    grdAgendamento->Columns() = {col(QStringLiteral("PERIODO_DIAINICIAL"), QStringLiteral("Dia Inicial"), 80),
                                 col(QStringLiteral("PERIODO_DIAFINAL"), QStringLiteral("Dia Final"), 80),
                                 col(QStringLiteral("PERIODO_MES"), QStringLiteral("Mês Intervalo"), 100),
                                 col(QStringLiteral("DTPAGAMENTO"), QStringLiteral("Data Pagamento"), 100)};
    grdAgendamento->ColumnsChanged();
    coluna->addWidget(grdAgendamento, 1);

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlEdicao);
        layout->addWidget(grpAgendamento, 1);
    }
    cbMes->OnExit = [this](QWidget*) { cbMesExit(); };
}

TManFinPreferenciaConfigImposto::~TManFinPreferenciaConfigImposto() = default;

void TManFinPreferenciaConfigImposto::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qImpostoConfig);
    ToolNavigator2->SetKxDataSet(qImpostoConfigItem);
    // The rows follow the table's edit and are saved with it.
    ToolNavigator2->SetDataSetDBMestre(qImpostoConfig);
    ToolNavigator2->ActionCommit = false;
    ToolNavigator2->OnBeforeManagerRec = [this](int operation, bool& trap) {
        if (operation == kxNavDeletar)
            trap = ConfirmaExclusao();
        else if (operation == kxNavGravar)
            trap = ValidaAgendamento();
    };
    ToolNavigator2->OnAfterManagerRec = [this](int operation, bool) {
        if (operation == kxNavNovo) {
            qImpostoConfigItem->FieldByName(QStringLiteral("FK_IMPOSTOCONFIG"))
                ->SetValue(qImpostoConfig->FieldByName(QStringLiteral("PK_IMPOSTOCONFIG"))->Value());
            edtDiaInicial->setFocus();
        }
    };
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TManFinPreferenciaConfigImposto::FormShow()
{
    TFormPadraoSql::FormShow();
    KxProtege([&] {
        LookUpForm1->Execute();
    });
}

void TManFinPreferenciaConfigImposto::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar() || !PermiteSairEdicao(KxPageControl, ToolNavigator1)) {
        event->ignore();
        return;
    }
    qImpostoConfigItem->Close();
    qImpostoConfig->Close();
    TFormPadraoSql::closeEvent(event);
}

void TManFinPreferenciaConfigImposto::HabilitaEdicao(bool ligado)
{
    pnlEdicao->setEnabled(ligado);
    grpAgendamento->setEnabled(ligado);
    if (ligado)
        edtDescricao->setFocus();
}

void TManFinPreferenciaConfigImposto::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qImpostoConfigItem->Close();
    qImpostoConfig->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        QString chave = LookUpForm1->GetFieldValue(QStringLiteral("ID")).trimmed();
        if (InclusaoPendente() && m_chaveGravada > 0)
            chave = QString::number(m_chaveGravada);
        qImpostoConfig->SetParamByName(QStringLiteral("PK_IMPOSTOCONFIG"), chave.isEmpty() ? QStringLiteral("-1") : chave);
        qImpostoConfig->Open();
        if (!qImpostoConfigItem->Active())
            qImpostoConfigItem->Open();
    }
    HabilitaEdicao(false);
}

bool TManFinPreferenciaConfigImposto::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManFinPreferenciaConfigImposto::Recusa(const QString& campo, const QString& mensagem)
{
    CaixaMensagem(mensagem, QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
    QWidget* controle = edtDiaInicial;
    if (campo == QLatin1String("DESCRICAO"))
        controle = edtDescricao;
    else if (campo == QLatin1String("FK_IMPOSTO"))
        controle = lcImposto;
    else if (campo == QLatin1String("PERIODO_DIAFINAL"))
        controle = edtDiaFinal;
    else if (campo == QLatin1String("PERIODO_MES"))
        controle = cbMes;
    else if (campo == QLatin1String("DTPAGAMENTO"))
        controle = edtDataPagamento;
    if (controle->isEnabled())
        controle->setFocus();
    return false;
}

bool TManFinPreferenciaConfigImposto::ValidaConfiguracao()
{
    const QDate hoje = TFinRegistro::Conexao(qImpostoConfig)->DATE();
    const auto recusa = TFinPreferenciaHandle::ValidaConfiguracao(qImpostoConfig, qImpostoConfigItem, hoje);
    return recusa.Aceita() || Recusa(recusa.Campo, recusa.Mensagem);
}

bool TManFinPreferenciaConfigImposto::ValidaAgendamento()
{
    if (!qImpostoConfigItem->Active() || qImpostoConfigItem->IsEmpty())
        return Recusa(QStringLiteral("PERIODO_DIAINICIAL"),
                      QStringLiteral("Obrigatório informar o campo \"Dia Inicial\""));
    const QDate hoje = TFinRegistro::Conexao(qImpostoConfig)->DATE();
    const auto recusa = TFinPreferenciaHandle::ValidaAgendamento(qImpostoConfigItem, hoje);
    return recusa.Aceita() || Recusa(recusa.Campo, recusa.Mensagem);
}

void TManFinPreferenciaConfigImposto::cbMesExit()
{
    if (qImpostoConfigItem->State() != dsEdit && qImpostoConfigItem->State() != dsInsert)
        return;
    TKxField* pagamento = qImpostoConfigItem->FieldByName(QStringLiteral("DTPAGAMENTO"));
    const int mes = qImpostoConfigItem->FieldByName(QStringLiteral("PERIODO_MES"))->AsInteger();
    if (!pagamento->IsNull() || mes < 1 || mes > 12)
        return;
    const QDate hoje = TFinRegistro::Conexao(qImpostoConfig)->DATE();
    pagamento->SetValue(QDate(hoje.year(), mes, 1));
}

void TManFinPreferenciaConfigImposto::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        TFinRegistro::Maiusculas(qImpostoConfig, {"DESCRICAO"});
        trap = ValidaConfiguracao() && ValidaAgendamento();
        if (trap) {
            if (qImpostoConfigItem->State() == dsEdit || qImpostoConfigItem->State() == dsInsert)
                qImpostoConfigItem->Post();
            HabilitaEdicao(false);
        }
        break;
    default:
        break;
    }
}

void TManFinPreferenciaConfigImposto::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxConnection* conexao = TFinRegistro::Conexao(qImpostoConfig);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar) {
                MensagemErroGravar();
                HabilitaEdicao(true);
            } else {
                MensagemErroExcluir();
            }
            break;
        }
        if (operation == kxNavGravar)
            m_chaveGravada = qImpostoConfig->FieldByName(QStringLiteral("PK_IMPOSTOCONFIG"))->AsInteger();
        if (conexao->InTransaction())
            conexao->Commit();
        if (operation == kxNavDeletar)
            KxPageControl->setCurrentWidget(KxPagPesquisa);
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}
