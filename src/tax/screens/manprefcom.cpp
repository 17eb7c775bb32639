#include "manprefcom.h"

#include "dmfat.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "prefcomaba.h"
#include "prefcomercial.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manprefcom {

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

bool Editando(const TKxDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

// The session company's preferences read again, so every process sees the saved values.
void RecarregaPreferenciasDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return;
    const QVariant chave = empresa->FieldOf(TEmpresa::Fk_Preferencia)->Value();
    if (chave.isNull())
        return;
    empresa->GetPrefComercial()->LoadByPk(chave);
}

}  // namespace manprefcom

TManPrefCom::TManPrefCom(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManPrefCom"));
    SetCaption(QStringLiteral("Preferências Comerciais"));
    qFatPreferencia = DmFat()->qFatPreferencia;
    TKxDataSource* ds = DmFat()->dsFatPreferencia;

    m_qPrioridades = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM FATPREFERENCIAPRIORCOMISSAO WHERE FK_PREFERENCIA = :PK_PREFERENCIA"), this);
    m_qPrioridades->Name = QStringLiteral("qPrioridadesPreferencia");
    // Deleting a set deletes its priority rows first, in the same transaction.
    m_qPrioridades->SetMasterTable(qFatPreferencia);

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_PREFERENCIA AS CODIGO, DESCRICAO FROM FATPREFERENCIA")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    // The busiest pages are taller than a small display: the set scrolls under the page's own bars.
    auto* rolagem = new QScrollArea(KxPagDados);
    rolagem->setObjectName(QStringLiteral("sbxDados"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("pnlDados"));
    auto* colunas = new QVBoxLayout(conteudo);
    colunas->setContentsMargins(0, 0, 0, 0);

    grpCabecalho = new QGroupBox(conteudo);
    grpCabecalho->setObjectName(QStringLiteral("grpCabecalho"));
    auto* grid = new QGridLayout(grpCabecalho);
    grid->setContentsMargins(12, 20, 12, 8);
    edtCodigo = new TLabelDBEdit(grpCabecalho);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(ds);
    edtCodigo->SetDataField(QStringLiteral("PK_PREFERENCIA"));
    edtCodigo->setReadOnly(true);
    edtDescricao = new TLabelDBEdit(grpCabecalho);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(ds);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    grid->addWidget(edtCodigo, 0, 0);
    grid->addWidget(edtDescricao, 0, 1);
    grid->setColumnStretch(1, 1);

    pgcPreferencias = new QTabWidget(conteudo);
    pgcPreferencias->setObjectName(QStringLiteral("pgcPreferencias"));
    tsComissoes = new TAbaPrefComissoes(pgcPreferencias, ds);
    tsImpressao = new TAbaPrefImpressao(pgcPreferencias, ds);
    const QList<QPair<TAbaPrefComercial*, QString>> abas{
        {new TAbaPrefImpostos(pgcPreferencias, ds), QStringLiteral("Impostos")},
        {tsComissoes, QStringLiteral("Comissões")},
        {new TAbaPrefFinanceiro(pgcPreferencias, ds), QStringLiteral("Financeiro")},
        {new TAbaPrefCompras(pgcPreferencias, ds), QStringLiteral("Compras")},
        {new TAbaPrefVendas(pgcPreferencias, ds), QStringLiteral("Vendas")},
        {new TAbaPrefEstoque(pgcPreferencias, ds), QStringLiteral("Estoque / Produção")},
        {new TAbaPrefOutros(pgcPreferencias, ds), QStringLiteral("Outros")},
        {new TAbaPrefValidacao(pgcPreferencias, ds), QStringLiteral("Validação")},
        {tsImpressao, QStringLiteral("Opções de Impressão")},
    };
    for (const auto& [aba, titulo] : abas) {
        Abas << aba;
        pgcPreferencias->addTab(aba, titulo);
    }
    connect(pgcPreferencias, &QTabWidget::currentChanged, this, [this] {
        if (pgcPreferencias->currentWidget() != tsImpressao)
            return;
        KxProtege([&] {
            tsImpressao->CarregaListas();
        });
    });
    colunas->addWidget(grpCabecalho);
    colunas->addWidget(pgcPreferencias, 1);
    rolagem->setWidget(conteudo);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(rolagem, 1);
}

TManPrefCom::~TManPrefCom() = default;

void TManPrefCom::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatPreferencia);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaPaineis(false);
}

void TManPrefCom::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManPrefCom::FormDestroy()
{
    Fecha();
    TFormPadraoSql::FormDestroy();
}

void TManPrefCom::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    Fecha();
    KxProtege([&] {
        manprefcom::RecarregaPreferenciasDaSessao();
    });
    TFormPadraoSql::closeEvent(event);
}

QWidget* TManPrefCom::Controle(const QString& coluna) const
{
    for (TAbaPrefComercial* aba : Abas)
        if (QWidget* controle = aba->Controle(coluna))
            return controle;
    return nullptr;
}

int TManPrefCom::ChaveEscolhida() const
{
    bool ok = false;
    const int chave = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed().toInt(&ok);
    return ok ? chave : -1;
}

int TManPrefCom::ChaveAtual() const
{
    if (!qFatPreferencia->Active() || qFatPreferencia->IsEmpty())
        return 0;
    TKxField* chave = qFatPreferencia->FieldByName(QStringLiteral("PK_PREFERENCIA"));
    return chave->IsNull() ? 0 : chave->AsInteger();
}

void TManPrefCom::Fecha()
{
    m_qPrioridades->Close();
    qFatPreferencia->Close();
}

void TManPrefCom::AbrePreferencia(int chave)
{
    Fecha();
    qFatPreferencia->SetParamByName(QStringLiteral("PK_PREFERENCIA"), chave);
    qFatPreferencia->Open();
    if (!m_qPrioridades->Active()) {
        m_qPrioridades->SetParamByName(QStringLiteral("PK_PREFERENCIA"), chave);
        m_qPrioridades->Open();
    }
    if (qFatPreferencia->IsEmpty())
        tsComissoes->Limpa();
    else
        tsComissoes->MontaPrioridades(manprefcom::Conexao(qFatPreferencia), ChaveAtual());
}

void TManPrefCom::HabilitaPaineis(bool habilita)
{
    grpCabecalho->setEnabled(habilita);
    for (TAbaPrefComercial* aba : Abas)
        aba->setEnabled(habilita);
    // The priority list can be read while browsing; it changes only while editing.
    tsComissoes->setEnabled(true);
    for (QObject* filho : tsComissoes->children())
        if (auto* grupo = qobject_cast<QGroupBox*>(filho))
            grupo->setEnabled(habilita || grupo->findChild<QWidget*>(QStringLiteral("grdPrioridades")));
    tsComissoes->btnSobe->setEnabled(habilita);
    tsComissoes->btnDesce->setEnabled(habilita);
    if (habilita)
        tsComissoes->AtualizaBotoes();
}

void TManPrefCom::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagDados) {
        AbrePreferencia(ChaveEscolhida());
        HabilitaPaineis(false);
    } else {
        Fecha();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    }
}

bool TManPrefCom::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManPrefCom::ValidaPreferencia()
{
    struct TObrigatorio {
        const char* coluna;
        QString caption;
        QWidget* controle;
    };
    const TObrigatorio obrigatorios[] = {
        {"DESCRICAO", QStringLiteral("Descrição"), edtDescricao},
        {"RATEIODESPESAS", QStringLiteral("Forma de rateio de despesas"), Controle(QStringLiteral("RateioDespesas"))},
        {"METODOESTOQUE", QStringLiteral("Tipo"), nullptr},
    };
    for (const TObrigatorio& obrigatorio : obrigatorios) {
        TKxField* field = qFatPreferencia->FieldByName(QString::fromLatin1(obrigatorio.coluna));
        if (!field->IsNull() && !field->AsString().trimmed().isEmpty())
            continue;
        MensagemCampoEmBranco(obrigatorio.caption);
        if (obrigatorio.controle) {
            for (TAbaPrefComercial* aba : Abas)
                if (aba->isAncestorOf(obrigatorio.controle))
                    pgcPreferencias->setCurrentWidget(aba);
            obrigatorio.controle->setFocus();
        }
        return false;
    }
    return true;
}

void TManPrefCom::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // Preference changes skip the base form's closing-date check and data log.
    switch (operation) {
    case kxNavNovo:
        AbrePreferencia(-1);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaPreferencia();
        if (trap) {
            TKxField* descricao = qFatPreferencia->FieldByName(QStringLiteral("DESCRICAO"));
            const QString maiuscula = descricao->AsString().trimmed().toUpper();
            if (descricao->AsString() != maiuscula)
                descricao->SetAsString(maiuscula);
        }
        break;
    default:
        break;
    }
}

void TManPrefCom::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manprefcom;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaPaineis(true);
        if (operation == kxNavNovo) {
            // Only the permanent average price is kept.
            qFatPreferencia->FieldByName(QStringLiteral("METODOESTOQUE"))->SetAsString(QStringLiteral("PERM"));
            tsComissoes->MontaPrioridades(Conexao(qFatPreferencia), 0);
            HabilitaPaineis(true);
        }
        edtDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* connection = Conexao(qFatPreferencia);
            if (operation == kxNavGravar) {
                // The order is rewritten only with a saved set, in the save's own transaction.
                if (connection->InTransaction()) {
                    tsComissoes->GravaPrioridades(connection, ChaveAtual());
                    connection->Commit();
                } else {
                    TKxTransacao transacao(connection);
                    tsComissoes->GravaPrioridades(connection, ChaveAtual());
                    transacao.Commit();
                }
                m_qPrioridades->Close();
                m_qPrioridades->SetParamByName(QStringLiteral("PK_PREFERENCIA"), ChaveAtual());
                m_qPrioridades->Open();
            } else if (connection->InTransaction()) {
                connection->Commit();
            }
        }
        if (!Editando(qFatPreferencia))
            HabilitaPaineis(false);
        break;
    case kxNavCancelar:
        HabilitaPaineis(false);
        if (qFatPreferencia->IsEmpty())
            tsComissoes->Limpa();
        else
            tsComissoes->MontaPrioridades(Conexao(qFatPreferencia), ChaveAtual());
        break;
    default:
        break;
    }
}
