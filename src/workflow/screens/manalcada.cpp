#include "manalcada.h"

#include "alcada.h"
#include "formlauncher.h"
#include "kxboundedit.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHash>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace manalcada {

// One check of the level: the control it belongs to, whether it fails, and what the user is told.
struct TRegra {
    QWidget* Control;
    std::function<bool()> Falha;
    QString Mensagem;
};

}  // namespace manalcada

TmanAlcada::TmanAlcada(QWidget* parent) : TFormPadraoSql(parent)
{
    using namespace manalcada;
    setObjectName(QStringLiteral("manAlcada"));
    SetCaption(QStringLiteral("@Alçada de Valores"));

    qAlcada = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFALCADA WHERE PK_ALCADA = :PK_ALCADA"), this);
    qAlcadaTipo = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFALCADATIPO"), this);
    // Code and description are kept in upper case.
    qAlcada->BeforePost = [](TKxClientDataSet* dataSet) {
        for (const char* name : {"APELIDO", "DESCRICAO"}) {
            TKxField* field = dataSet->FieldByName(QString::fromLatin1(name));
            if (!field->IsNull() && field->AsString() != field->AsString().toUpper())
                field->SetAsString(field->AsString().toUpper());
        }
    };
    m_dsAlcada = new TKxDataSource(this);
    m_dsAlcada->SetDataSet(qAlcada);
    m_dsAlcadaTipo = new TKxDataSource(this);
    m_dsAlcadaTipo->SetDataSet(qAlcadaTipo);

    // Search page: the levels by code and description, handing back the key as "ID".
    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_ALCADA AS ID, APELIDO, DESCRICAO FROM WFALCADA")});
    LookUpForm1->VisibleColumns = QStringLiteral("APELIDO,DESCRICAO");
    LookUpForm1->TitulosColunas = QStringLiteral("APELIDO\"Código\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("ID");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    // Data page: the level, editable only while a record is being inserted or edited.
    pnlEdit = new QWidget(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* grid = new QGridLayout(pnlEdit);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlEdit);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(m_dsAlcada);
        e->SetDataField(field);
        return e;
    };
    Apelido = edit("Apelido", QStringLiteral("Código"), QStringLiteral("APELIDO"));
    Descricao = edit("Descricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    Inicio = edit("Inicio", QStringLiteral("Valor Inicial"), QStringLiteral("INICIO"));
    Final = edit("Final", QStringLiteral("Valor Final"), QStringLiteral("FINAL"));
    FK_ALCADATIPO = new TLabelDBLookupCmb(pnlEdit);
    FK_ALCADATIPO->setObjectName(QStringLiteral("FK_ALCADATIPO"));
    FK_ALCADATIPO->SetCaption(QStringLiteral("Tipo de Alçada"));
    FK_ALCADATIPO->SetDataSource(m_dsAlcada);
    FK_ALCADATIPO->SetDataField(QStringLiteral("FK_ALCADATIPO"));
    FK_ALCADATIPO->KeyField = QStringLiteral("PK_ALCADATIPO");
    FK_ALCADATIPO->ListField = QStringLiteral("DESCRICAO");
    FK_ALCADATIPO->SetListSource(m_dsAlcadaTipo);
    grid->addWidget(Apelido, 0, 0);
    grid->addWidget(Descricao, 1, 0, 1, 2);
    grid->addWidget(Inicio, 2, 0);
    grid->addWidget(Final, 2, 1);
    grid->addWidget(FK_ALCADATIPO, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlEdit);
}

TmanAlcada::~TmanAlcada() = default;

void TmanAlcada::Executa(const QString& direitos, QWidget* parent)
{
    TmanAlcada screen(parent);
    screen.SetDireitos(direitos);
    screen.CreateForm();
    KxExecModal(&screen);
    screen.DestroyForm();
}

void TmanAlcada::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qAlcada);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlEdit->setEnabled(false);
    qAlcadaTipo->Open();
    FK_ALCADATIPO->ReloadList();
}

void TmanAlcada::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TmanAlcada::FormDestroy()
{
    TFormPadraoSql::FormDestroy();
    qAlcadaTipo->Close();
}

void TmanAlcada::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    TFormPadraoSql::closeEvent(event);
}

QString TmanAlcada::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("ID")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TmanAlcada::AbreAlcada(const QString& key)
{
    bool ok = false;
    const int id = key.toInt(&ok);
    qAlcada->Close();
    qAlcada->SetParamByName(QStringLiteral("PK_ALCADA"), ok ? id : -1);
    qAlcada->Open();
}

void TmanAlcada::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        qAlcada->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    } else {
        AbreAlcada(ChaveEscolhida());
        pnlEdit->setEnabled(false);
    }
}

bool TmanAlcada::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanAlcada::Valida(QWidget* control)
{
    using namespace manalcada;
    auto vazio = [this](const char* name) {
        return qAlcada->FieldByName(QString::fromLatin1(name))->AsString().trimmed().isEmpty();
    };
    const TRegra regras[] = {
        {Apelido, [vazio] { return vazio("APELIDO"); }, QStringLiteral("Código não pode estar vazio!")},
        {Descricao, [vazio] { return vazio("DESCRICAO"); }, QStringLiteral("Descrição não pode estar vazia!")},
        {Inicio,
         [this] {
             TKxField* field = qAlcada->FieldByName(QStringLiteral("INICIO"));
             return !field->IsNull() && field->AsFloat() < 0;
         },
         QStringLiteral("Valor inicial não pode ser menor que zero!")},
    };
    auto recusa = [](QWidget* alvo, const QString& mensagem) {
        Mensagem(mensagem, 0);
        if (alvo->isEnabled() && alvo->isVisible())
            alvo->setFocus();
        return false;
    };
    for (const TRegra& regra : regras) {
        if (control && control != regra.Control)
            continue;
        if (regra.Falha())
            return recusa(regra.Control, regra.Mensagem);
    }
    // The level's own rules, which every writer of levels shares, each
    // shown on the control the user mends.
    const QHash<int, QWidget*> alvos = {
        {TAlcada::rgApelidoRepetido, Apelido}, {TAlcada::rgFaixa, Final}, {TAlcada::rgTipo, FK_ALCADATIPO}};
    if (control && !alvos.values().contains(control))
        return true;
    for (const TAlcada::TFalha& falha : TAlcada::DaLinha(qAlcada).Falhas(qAlcada->Connection())) {
        QWidget* alvo = alvos.value(falha.Regra);
        if (!control || control == alvo)
            return recusa(alvo, falha.Mensagem);
    }
    return true;
}

void TmanAlcada::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        // The panel closes once the level is saved: a refused save stays editable.
        trap = Valida();
        break;
    default:
        break;
    }
}

void TmanAlcada::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlEdit->setEnabled(true);
        Apelido->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (!erroTrans) {
            TKxConnection* connection = qAlcada->Connection() ? qAlcada->Connection() : TKxConnection::GetDefault();
            if (connection->InTransaction())
                connection->Commit();
            if (operation == kxNavGravar)
                pnlEdit->setEnabled(false);
        }
        break;
    case kxNavCancelar:
        pnlEdit->setEnabled(false);
        break;
    default:
        break;
    }
}
