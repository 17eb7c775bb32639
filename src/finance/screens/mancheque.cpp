#include "mancheque.h"

#include "dmbco.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbcheckbox.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancheque {

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

} // namespace mancheque

TManCheque::TManCheque(QWidget* parent) : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManCheque"));
    SetCaption(QString::fromUtf8("Manutenção de Modelos de Cheques"));
    qModCheque = DmBco()->qModCheque;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_MODELOCHEQUES AS CODIGO, DESCRICAO AS NOME FROM ALLMODELOCHEQUES")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,NOME");
    LookUpForm1->TitulosColunas = QString::fromUtf8("CODIGO\"Código\",NOME\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmBco()->dsModCheque;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(18);
    grid->setContentsMargins(12, 24, 12, 12);
    auto edit = [this, ds](QWidget* pai, const char* campo, const QString& caption) {
        auto* e = new TLabelDBEdit(pai);
        e->setObjectName(QString::fromLatin1(campo));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(campo).toUpper());
        return e;
    };
    auto grupo = [this](const QString& titulo, std::initializer_list<QWidget*> campos) {
        auto* g = new QGroupBox(titulo, grpDados);
        auto* h = new QHBoxLayout(g);
        for (QWidget* c : campos) {
            c->setParent(g);
            h->addWidget(c);
        }
        return g;
    };
    auto check = [this, ds](const char* campo, const QString& caption) {
        auto* c = new TKxDbCheckBox(grpDados);
        c->setObjectName(QString::fromLatin1(campo));
        c->setText(caption);
        c->SetDataSource(ds);
        c->SetDataField(QString::fromLatin1(campo).toUpper());
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        return c;
    };
    Pk_ModeloCheques = edit(grpDados, "Pk_ModeloCheques", QString::fromUtf8("Código"));
    Pk_ModeloCheques->setReadOnly(true);
    Descricao = edit(grpDados, "Descricao", QString::fromUtf8("Descrição"));
    grid->addWidget(Pk_ModeloCheques, 0, 0);
    grid->addWidget(Descricao, 0, 1, 1, 3);
    grid->addWidget(edit(grpDados, "TamanhoLinhas", QStringLiteral("Tamanho (Linhas)")), 1, 0);
    grid->addWidget(edit(grpDados, "ColunaAcrescentar", QString::fromUtf8("Coluna 2º Cheque")), 1, 1);
    grid->addWidget(edit(grpDados, "SaltarLinhas", QStringLiteral("Saltar Linhas")), 1, 2);
    grid->addWidget(edit(grpDados, "QuantosCheques", QStringLiteral("Quantos Cheques")), 1, 3);
    grid->addWidget(grupo(QString::fromUtf8(" Valor Numérico "),
                          {edit(grpDados, "LinhaValor", QStringLiteral("Linha")),
                           edit(grpDados, "ColunaValor", QStringLiteral("Coluna"))}),
                    2, 0, 1, 2);
    grid->addWidget(grupo(QStringLiteral(" Nome Favorecido "),
                          {edit(grpDados, "LinhaFavorecido", QStringLiteral("Linha")),
                           edit(grpDados, "ColunaFavorecido", QStringLiteral("Coluna"))}),
                    2, 2, 1, 2);
    grid->addWidget(grupo(QStringLiteral(" Extenso 1 "),
                          {edit(grpDados, "LinhaExtenso1", QStringLiteral("Linha")),
                           edit(grpDados, "ColunaExtenso1", QStringLiteral("Coluna")),
                           edit(grpDados, "TamanhoExtenso1", QStringLiteral("Tamanho"))}),
                    3, 0, 1, 2);
    grid->addWidget(grupo(QStringLiteral(" Extenso 2 "),
                          {edit(grpDados, "LinhaExtenso2", QStringLiteral("Linha")),
                           edit(grpDados, "ColunaExtenso2", QStringLiteral("Coluna")),
                           edit(grpDados, "TamanhoExtenso2", QStringLiteral("Tamanho"))}),
                    3, 2, 1, 2);
    grid->addWidget(grupo(QStringLiteral(" Local e Data "),
                          {edit(grpDados, "LinhaLocalidade", QStringLiteral("Linha")),
                           edit(grpDados, "ColunaLocalidade", QStringLiteral("Coluna Local")),
                           edit(grpDados, "ColunaDia", QStringLiteral("Coluna Dia")),
                           edit(grpDados, "ColunaMes", QString::fromUtf8("Coluna Mês")),
                           edit(grpDados, "ColunaAno", QStringLiteral("Coluna Ano"))}),
                    4, 0, 1, 4);
    ChequeAvulso = check("ChequeAvulso", QStringLiteral("Cheque Avulso"));
    Usar8linhasPolegada = check("Usar8linhasPolegada", QStringLiteral("Usar 1/8 Linhas"));
    ChequeParalelo = check("ChequeParalelo", QStringLiteral("Cheque Paralelo"));
    grid->addWidget(ChequeAvulso, 5, 0);
    grid->addWidget(Usar8linhasPolegada, 5, 1);
    grid->addWidget(ChequeParalelo, 5, 2);
    grid->setRowStretch(6, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

TManCheque::~TManCheque() = default;

void TManCheque::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qModCheque);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
}

void TManCheque::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (!m_pesquisaCriada) {
        m_pesquisaCriada = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManCheque::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qModCheque->Close();
    TFormPadraoSql::closeEvent(event);
}

int TManCheque::ChaveEscolhida() const
{
    bool ok = false;
    const int chave = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed().toInt(&ok);
    return ok ? chave : -1;
}

void TManCheque::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qModCheque->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qModCheque->SetParamByName(QStringLiteral("PK_MODELOCHEQUES"), ChaveEscolhida());
        qModCheque->Open();
        grpDados->setEnabled(false);
    }
}

bool TManCheque::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManCheque::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        TKxField* descricao = qModCheque->FieldByName(QStringLiteral("DESCRICAO"));
        if (descricao->AsString().trimmed().isEmpty()) {
            MensagemCampoEmBranco(QString::fromUtf8("Descrição"));
            Descricao->setFocus();
            trap = false;
            break;
        }
        descricao->SetAsString(descricao->AsString().toUpper());
        TKxField* chave = qModCheque->FieldByName(QStringLiteral("PK_MODELOCHEQUES"));
        if (chave->IsNull())
            chave->SetAsLargeInt(mancheque::Conexao(qModCheque)->GenId(QStringLiteral("ALLMODELOCHEQUES"), 1));
        break;
    }
    default:
        break;
    }
}

void TManCheque::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        Descricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        if (mancheque::Conexao(qModCheque)->InTransaction())
            mancheque::Conexao(qModCheque)->Commit();
        if (operation == kxNavGravar && qModCheque->Active())
            qModCheque->Refresh();
        grpDados->setEnabled(false);
        break;
    case kxNavCancelar:
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}
