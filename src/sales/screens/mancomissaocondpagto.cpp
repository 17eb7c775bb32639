#include "mancomissaocondpagto.h"

#include "dmvendedor.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mancomissaocondpagto {

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

bool EmBranco(const TKxDataSet* dataSet, const QString& campo)
{
    const TKxField* field = dataSet->Active() ? dataSet->FindField(campo) : nullptr;
    return !field || field->IsNull() || field->AsString().trimmed().isEmpty() ||
           (field->IsNumeric() && field->AsLargeInt() == 0);
}

} // namespace mancomissaocondpagto

const QString TManComissaoCondPagto::MsgCondicaoAlterada =
    QStringLiteral("A condição de pagamento de uma linha gravada não pode ser alterada.");

TManComissaoCondPagto::TManComissaoCondPagto(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManComissaoCondPagto"));
    SetCaption(QStringLiteral("Comissão por Condição de Pagamento"));
    qFatComissaoCondPagto = DmVendedor()->qFatComissaoCondPagto;
    qFatComissaoCondPagtoAdj = DmVendedor()->qFatComissaoCondPagtoAdj;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("select PK_ComissaoCondPagto, PK_ComissaoCondPagto as \"Código\", "
                                        "Descricao as \"Descrição\" from FatComissaoCondPagto")});
    LookUpForm1->ReturnFromField = QStringLiteral("PK_COMISSAOCONDPAGTO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* cabecalho = new QGridLayout(pnlDados);
    cabecalho->setContentsMargins(12, 28, 12, 4);
    ldbDescricao = new TLabelDBEdit(pnlDados);
    ldbDescricao->setObjectName(QStringLiteral("ldbDescricao"));
    ldbDescricao->SetCaption(QStringLiteral("Descrição"));
    ldbDescricao->SetDataSource(DmVendedor()->dsFatComissaoCondPagto);
    ldbDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    cabecalho->addWidget(ldbDescricao, 0, 0);
    cabecalho->setColumnStretch(1, 1);

    auto* condicoes = new QWidget(KxPagDados);
    condicoes->setObjectName(QStringLiteral("pnlCondicoes"));
    auto* layout = new QVBoxLayout(condicoes);
    layout->setContentsMargins(12, 4, 12, 12);
    tnCondicoes = new TToolNavigator(condicoes);
    tnCondicoes->setObjectName(QStringLiteral("tnCondicoes"));
    tnCondicoes->SetKxDataSet(qFatComissaoCondPagtoAdj);
    // The rows change only while their table is being edited, and are saved with it.
    tnCondicoes->SetDataSetDBMestre(qFatComissaoCondPagto);
    tnCondicoes->OnBeforeManagerRec = [this](int operation, bool& trap) { tnCondicoesBeforeManagerRec(operation, trap); };
    tnCondicoes->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnCondicoesAfterManagerRec(operation, erroTrans);
    };
    layout->addWidget(tnCondicoes);
    grdCondicoes = new TKxDbGrid(condicoes);
    grdCondicoes->setObjectName(QStringLiteral("grdCondicoes"));
    grdCondicoes->SetDataSource(DmVendedor()->dsFatComissaoCondPagtoAdj);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdCondicoes->Columns() = {coluna(QStringLiteral("FK_CONDPAGTO"), QStringLiteral("Condição de Pagamento"), 300),
                               coluna(QStringLiteral("PERCCOMISSAO"), QStringLiteral("Perc. de Comissão"), 120)};
    grdCondicoes->ColumnsChanged();
    grdCondicoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The condition column shows the condition's description.
    grdCondicoes->OnBeforeMask = [this](TKxField* field, QColor&, QString& texto, bool, const TKxDbGridColumn&) {
        const int linha = grdCondicoes->MaskRow();
        if (linha >= 0 && field->FieldName().compare(QLatin1String("FK_CONDPAGTO"), Qt::CaseInsensitive) == 0)
            texto = DescricaoCondicao(field->DataSet()->ValueAt(linha, field->Index()));
    };
    layout->addWidget(grdCondicoes, 1);
    grpDados = new QGroupBox(QStringLiteral("Dados"), condicoes);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* dados = new QHBoxLayout(grpDados);
    dados->setContentsMargins(8, 24, 8, 8);
    ldbCondPagto = new TKxLocateCode(grpDados);
    ldbCondPagto->setObjectName(QStringLiteral("ldbCondPagto"));
    ldbCondPagto->SetCaption(QStringLiteral("Condição de Pagamento"));
    ldbCondPagto->LocateTable = QStringLiteral("FATCONDPAGTO");
    ldbCondPagto->SetLocateKeyField(QStringLiteral("PK_CONDPAGTO"));
    ldbCondPagto->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    ldbCondPagto->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    ldbCondPagto->SetDataSource(DmVendedor()->dsFatComissaoCondPagtoAdj);
    ldbCondPagto->SetDataField(QStringLiteral("FK_CONDPAGTO"));
    ldbPercComissao = new TLabelDBEdit(grpDados);
    ldbPercComissao->setObjectName(QStringLiteral("ldbPercComissao"));
    ldbPercComissao->SetCaption(QStringLiteral("Perc. de Comissão"));
    ldbPercComissao->SetDataSource(DmVendedor()->dsFatComissaoCondPagtoAdj);
    ldbPercComissao->SetDataField(QStringLiteral("PERCCOMISSAO"));
    dados->addWidget(ldbCondPagto, 2);
    dados->addWidget(ldbPercComissao, 1);
    layout->addWidget(grpDados);

    if (QVBoxLayout* page = KxLayoutDaPagina(KxPagDados)) {
        page->addWidget(pnlDados);
        page->addWidget(condicoes, 1);
    }
}

TManComissaoCondPagto::~TManComissaoCondPagto()
{
    // The data module outlives the screen.
    qFatComissaoCondPagtoAdj->Close();
    qFatComissaoCondPagto->Close();
}

void TManComissaoCondPagto::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatComissaoCondPagto);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlDados->setEnabled(false);
    grpDados->setEnabled(false);
}

void TManComissaoCondPagto::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManComissaoCondPagto::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFatComissaoCondPagtoAdj->Close();
    qFatComissaoCondPagto->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManComissaoCondPagto::DescricaoCondicao(const QVariant& codigo)
{
    const qint64 chave = codigo.isNull() ? 0 : codigo.toLongLong();
    if (chave == 0)
        return QString();
    auto achado = m_descricoes.constFind(chave);
    if (achado == m_descricoes.constEnd()) {
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT DESCRICAO FROM FATCONDPAGTO WHERE PK_CONDPAGTO = :CONDPAGTO"),
                          {{QStringLiteral("CONDPAGTO"), chave}});
        achado = m_descricoes.insert(chave, linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0)));
    }
    return *achado;
}

void TManComissaoCondPagto::AbreTabela()
{
    bool ok = false;
    const int chave = LookUpForm1->GetFieldValue(QStringLiteral("PK_COMISSAOCONDPAGTO")).trimmed().toInt(&ok);
    qFatComissaoCondPagtoAdj->Close();
    qFatComissaoCondPagto->Close();
    qFatComissaoCondPagto->SetParamByName(QStringLiteral("PK_COMISSAOCONDPAGTO"), ok ? chave : -1);
    qFatComissaoCondPagto->Open();
    qFatComissaoCondPagtoAdj->Open();
    m_descricoes.clear();
    pnlDados->setEnabled(false);
    grpDados->setEnabled(false);
}

void TManComissaoCondPagto::AbreCondicoesVazias()
{
    qFatComissaoCondPagtoAdj->Close();
    qFatComissaoCondPagtoAdj->Open();
}

void TManComissaoCondPagto::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        qFatComissaoCondPagtoAdj->Close();
        qFatComissaoCondPagto->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    } else {
        AbreTabela();
    }
}

bool TManComissaoCondPagto::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManComissaoCondPagto::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace mancomissaocondpagto;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (Editando(qFatComissaoCondPagtoAdj)) {
            tnCondicoes->ButtonClick(nbGravar);
            if (Editando(qFatComissaoCondPagtoAdj)) {
                trap = false;
                return;
            }
        }
        if (EmBranco(qFatComissaoCondPagto, QStringLiteral("DESCRICAO"))) {
            MensagemCampoEmBranco(QStringLiteral("Descricao"));
            ldbDescricao->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManComissaoCondPagto::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        if (operation == kxNavNovo)
            AbreCondicoesVazias();
        pnlDados->setEnabled(true);
        grpDados->setEnabled(false);
        ldbDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            break;
        }
        {
            TKxConnection* connection = qFatComissaoCondPagto->Connection() ? qFatComissaoCondPagto->Connection()
                                                                            : TKxConnection::GetDefault();
            if (connection->InTransaction())
                connection->Commit();
        }
        pnlDados->setEnabled(false);
        grpDados->setEnabled(false);
        break;
    case kxNavCancelar:
        AbreCondicoesVazias();
        pnlDados->setEnabled(false);
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}

void TManComissaoCondPagto::tnCondicoesBeforeManagerRec(int operation, bool& trap)
{
    using namespace mancomissaocondpagto;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        if (EmBranco(qFatComissaoCondPagtoAdj, QStringLiteral("FK_CONDPAGTO"))) {
            MensagemCampoEmBranco(QStringLiteral("Condição de Pagamento"));
            ldbCondPagto->setFocus();
            trap = false;
            return;
        }
        // A saved row keeps its condition, whatever reached the field.
        TKxField* condicao = qFatComissaoCondPagtoAdj->FieldByName(QStringLiteral("FK_CONDPAGTO"));
        if (qFatComissaoCondPagtoAdj->State() == dsEdit && !condicao->OldValue().isNull() &&
            condicao->OldValue().toLongLong() != condicao->AsLargeInt()) {
            Mensagem(MsgCondicaoAlterada);
            trap = false;
        }
        break;
    }
    default:
        break;
    }
}

void TManComissaoCondPagto::tnCondicoesAfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
        grpDados->setEnabled(true);
        ldbCondPagto->setEnabled(true);
        ldbCondPagto->setFocus();
        break;
    case kxNavEditar:
        grpDados->setEnabled(true);
        ldbCondPagto->setEnabled(false);
        ldbPercComissao->setFocus();
        break;
    case kxNavGravar:
        if (erroTrans)
            MensagemErroGravar();
        [[fallthrough]];
    case kxNavDeletar:
    case kxNavCancelar:
        m_descricoes.clear();
        grpDados->setEnabled(false);
        ldbCondPagto->setEnabled(true);
        break;
    default:
        break;
    }
}
