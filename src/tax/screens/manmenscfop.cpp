#include "manmenscfop.h"

#include "dm.h"
#include "dmfatfis.h"
#include "errormanagehandle.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace manmenscfop {

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

}  // namespace manmenscfop

TManMensCFOP::TManMensCFOP(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manmenscfop;
    setObjectName(QStringLiteral("ManMensCFOP"));
    SetCaption(QStringLiteral("Mensagem - Operação Fiscal"));
    qFatMensCFOP = DmFatFis()->qFatMensCFOP;

    // Only rows whose references all exist are listed.
    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT MC.PK_MENSCFOP, MC.FK_CFOP AS OPERACAO, UFD.ESTADO AS DESTINO, "
                                        "UFO.ESTADO AS ORIGEM, ST.DESCRICAO AS SITUACAO, MP.DESCRICAO AS MENSAGEM"),
                         QStringLiteral("FROM FATMENSCFOP MC"),
                         QStringLiteral("INNER JOIN ALLUF UFO ON UFO.PK_UF = MC.FK_UFORIGEM"),
                         QStringLiteral("INNER JOIN ALLUF UFD ON UFD.PK_UF = MC.FK_UFDESTINO"),
                         QStringLiteral("INNER JOIN FATSITTRIBUTARIA ST ON ST.PK_SITTRIBUTARIA = MC.FK_SITTRIBUTARIA"),
                         QStringLiteral("INNER JOIN FATMENSPADRAO MP ON MP.PK_MENSPADRAO = MC.FK_MENSPADRAO")});
    LookUpForm1->VisibleColumns = QStringLiteral("OPERACAO,DESTINO,ORIGEM,SITUACAO,MENSAGEM");
    LookUpForm1->TitulosColunas = QStringLiteral("OPERACAO\"Operação\",DESTINO\"Destino\",ORIGEM\"Origem\","
                                                 "SITUACAO\"Situação Tributária\",MENSAGEM\"Mensagem padrão\"");
    LookUpForm1->ReturnFromField = QStringLiteral("PK_MENSCFOP");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmFatFis()->dsFatMensCFOP;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto busca = [this, ds](const char* name, const QString& caption, const QString& table, const QString& key,
                            const QString& search, const QString& field) {
        auto* e = new TKxLocateCode(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->LocateTable = table;
        e->SetLocateKeyField(key);
        e->SetLocateSearchFields(search);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    lcFK_CFOP = busca("lcFK_CFOP", QStringLiteral("Natureza de operação"), QStringLiteral("FatCFOP"),
                      QStringLiteral("PK_CFOP"), QStringLiteral("Descricao"), QStringLiteral("FK_CFOP"));
    lcFK_UFORIGEM = busca("lcFK_UFORIGEM", QStringLiteral("UF de origem"), QStringLiteral("AllUF"),
                          QStringLiteral("PK_UF"), QStringLiteral("Estado"), QStringLiteral("FK_UFORIGEM"));
    lcFK_UFDESTINO = busca("lcFK_UFDESTINO", QStringLiteral("UF de destino"), QStringLiteral("AllUF"),
                           QStringLiteral("PK_UF"), QStringLiteral("Estado"), QStringLiteral("FK_UFDESTINO"));
    lcFK_SITTRIBUTARIA =
        busca("lcFK_SITTRIBUTARIA", QStringLiteral("Situação tributária"), QStringLiteral("FatSitTributaria"),
              QStringLiteral("PK_SITTRIBUTARIA"), QStringLiteral("Descricao"), QStringLiteral("FK_SITTRIBUTARIA"));
    lcFK_MENSPADRAO =
        busca("lcFK_MENSPADRAO", QStringLiteral("Mensagem padrão"), QStringLiteral("FatMensPadrao"),
              QStringLiteral("PK_MENSPADRAO"), QStringLiteral("Descricao"), QStringLiteral("FK_MENSPADRAO"));
    grid->addWidget(lcFK_CFOP, 0, 0, 1, 2);
    grid->addWidget(lcFK_UFORIGEM, 1, 0);
    grid->addWidget(lcFK_UFDESTINO, 1, 1);
    grid->addWidget(lcFK_SITTRIBUTARIA, 2, 0, 1, 2);
    grid->addWidget(lcFK_MENSPADRAO, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

TManMensCFOP::~TManMensCFOP() = default;

void TManMensCFOP::FormCreate()
{
    TFormPadraoSql::FormCreate();
    // The base takes what follows " - " for the company it appends; here the
    // dash belongs to the caption itself.
    SetCaption(QStringLiteral("Mensagem - Operação Fiscal"));
    ToolNavigator1->SetKxDataSet(qFatMensCFOP);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
    if (TDM* dm = DM()) {
        lcFK_CFOP->SetLocateAction(dm->FindAction(QStringLiteral("ACTCOMTABFISNATOPE")));
        lcFK_UFORIGEM->SetLocateAction(dm->FindAction(QStringLiteral("ACTTABGERUNFED")));
        lcFK_UFDESTINO->SetLocateAction(dm->FindAction(QStringLiteral("ACTTABGERUNFED")));
        lcFK_SITTRIBUTARIA->SetLocateAction(dm->FindAction(QStringLiteral("ACTCOMTABFISSITTRI")));
        lcFK_MENSPADRAO->SetLocateAction(dm->FindAction(QStringLiteral("ACTCOMTABFISMENPAD")));
    }
}

void TManMensCFOP::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManMensCFOP::FormDestroy()
{
    qFatMensCFOP->Close();
    TFormPadraoSql::FormDestroy();
}

void TManMensCFOP::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFatMensCFOP->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManMensCFOP::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("PK_MENSCFOP")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManMensCFOP::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qFatMensCFOP->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        bool ok = false;
        const int chave = ChaveEscolhida().toInt(&ok);
        qFatMensCFOP->SetParamByName(QStringLiteral("PK_MENSCFOP"), ok ? chave : -1);
        qFatMensCFOP->Open();
        grpDados->setEnabled(false);
    } else if (LookUpForm1->Form()) {
        LookUpForm1->RefreshSearch();
    }
}

bool TManMensCFOP::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManMensCFOP::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        // The first empty reference is told and focused; the save stops there.
        CheckRequiredControls({lcFK_CFOP, lcFK_UFORIGEM, lcFK_UFDESTINO, lcFK_SITTRIBUTARIA, lcFK_MENSPADRAO});
        break;
    default:
        break;
    }
}

void TManMensCFOP::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manmenscfop;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        lcFK_CFOP->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* connection = Conexao(qFatMensCFOP);
            if (connection->InTransaction())
                connection->Commit();
        }
        if (operation == kxNavGravar)
            grpDados->setEnabled(qFatMensCFOP->State() == dsInsert || qFatMensCFOP->State() == dsEdit);
        break;
    case kxNavCancelar:
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}
