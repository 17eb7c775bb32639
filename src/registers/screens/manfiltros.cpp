#include "manfiltros.h"

#include "errormanagehandle.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace manfiltros {

const QString kCodigoRepetido = QStringLiteral("Código de filtro já cadastrado !!!");
const QString kEmUsoCliFor = QStringLiteral("Filtro não pode ser excluído !!! Já cadastrado no Cliente/Fornecedor !!!");
const QString kEmUsoProduto = QStringLiteral("Filtro não pode ser excluído !!! Já cadastrado no Produto !!!");
const QString kSemTipo = QStringLiteral("-Informe o tipo do filtro: abra este cadastro pelo filtro do cadastro.");

bool TipoValido(int tipo)
{
    return tipo >= 1 && tipo <= 20;
}

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->State() == dsInsert || dataSet->State() == dsEdit;
}

} // namespace manfiltros

TManFiltros::TManFiltros(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManFiltros"));
    SetCaption(QStringLiteral("Filtros de Clientes/Fornecedores"));

    qFiltro = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM ALLFILTRO WHERE PK_FILTRO = :PK_FILTRO"), this);
    qFiltro->Name = QStringLiteral("qFiltro");
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(qFiltro);

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->VisibleColumns = QStringLiteral("PK_FILTRO,CODIGO,DESCRICAO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("PK_FILTRO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* linha = new QHBoxLayout(pnlDados);
    linha->setContentsMargins(12, 28, 12, 8);
    edtCodigo = new TLabelDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(m_dsFiltro);
    edtCodigo->SetDataField(QStringLiteral("CODIGO"));
    edtDescricao = new TLabelDBEdit(pnlDados);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(m_dsFiltro);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    linha->addWidget(edtCodigo, 1);
    linha->addWidget(edtDescricao, 3);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlDados);
        layout->addStretch(1);
    }

    // A code typed for a new row must not repeat one of the same kind.
    edtCodigo->OnExit = [this](QWidget*) {
        if (qFiltro->State() != dsInsert || edtCodigo->displayText().trimmed().isEmpty())
            return;
        if (CodigoRepetido()) {
            Mensagem(manfiltros::kCodigoRepetido, 0);
            throw EKxAbort();
        }
    };
}

TManFiltros::~TManFiltros() = default;

void TManFiltros::SetTipo(int tipo)
{
    m_tipo = manfiltros::TipoValido(tipo) ? tipo : 0;
    if (m_exibida)
        AplicaTipo();
}

QString TManFiltros::CaptionDoTipo(int tipo)
{
    QString caption = tipo > 10 ? QStringLiteral("Filtros de Produtos") : QStringLiteral("Filtros de Clientes/Fornecedores");
    if (!manfiltros::TipoValido(tipo))
        return caption;
    std::unique_ptr<TKxDataSet> nome(TKxDataSet::CreateQuery(
        QStringLiteral("Select DESCRICAO From AllFiltro Where Codigo = '1' and Tipo = :TIPO")));
    nome->SetParamByName(QStringLiteral("TIPO"), tipo);
    nome->Open();
    if (!nome->IsEmpty())
        caption += QStringLiteral(" - ") + nome->Fields(0)->AsString();
    return caption;
}

bool TManFiltros::FiltroEmUso(qint64 filtro, int tipo)
{
    // Parties and products carry the filters in the same ten columns.
    const QString tabela = tipo > 10 ? QStringLiteral("FATPRODUTO") : QStringLiteral("ALLCLIFOR");
    for (int i = 1; i <= 10; ++i) {
        if (RecordExistsByValues(TKxConnection::GetDefault(), tabela, {QStringLiteral("FK_FILTRO") + QString::number(i)},
                                 {filtro}))
            return true;
    }
    return false;
}

void TManFiltros::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.isEmpty())
        return;
    bool ok = false;
    const int tipo = params.at(0).toString().trimmed().toInt(&ok);
    SetTipo(ok ? tipo : 0);
}

void TManFiltros::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFiltro);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlDados->setEnabled(false);
}

void TManFiltros::FormShow()
{
    const bool primeira = PrimeiraExibicao();
    // The kind arrives with the messages the inherited show hands over.
    TFormPadraoSql::FormShow();
    if (!primeira)
        return;
    m_exibida = true;
    AplicaTipo();
}

void TManFiltros::AplicaTipo()
{
    SetCaption(CaptionDoTipo(m_tipo));
    // Only the rows of the screen's own kind: a row edited here takes the
    // screen's kind, so a row of another kind must never be reachable.
    QString sql = QStringLiteral("Select Pk_Filtro, Codigo, Descricao From AllFiltro");
    if (m_tipo != 0)
        sql += QStringLiteral(" Where Tipo = ") + QString::number(m_tipo);
    sql += QStringLiteral(" Order By Codigo");
    LookUpForm1->SetSQL({sql});
    if (KxPageControl->currentWidget() != KxPagPesquisa)
        return;
    KxProtege([&] {
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        else
            LookUpForm1->Execute();
    });
}

void TManFiltros::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFiltro->Close();
    TFormPadraoSql::closeEvent(event);
}

void TManFiltros::AbreFiltro()
{
    bool ok = false;
    const qint64 chave = LookUpForm1->GetFieldValue(QStringLiteral("PK_FILTRO")).trimmed().toLongLong(&ok);
    qFiltro->Close();
    qFiltro->SetParamByName(QStringLiteral("PK_FILTRO"), ok ? chave : -1);
    qFiltro->Open();
    pnlDados->setEnabled(false);
}

void TManFiltros::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        qFiltro->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    } else {
        AbreFiltro();
    }
}

bool TManFiltros::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManFiltros::CodigoRepetido() const
{
    const QString codigo = qFiltro->FieldByName(QStringLiteral("CODIGO"))->AsString().trimmed();
    if (codigo.isEmpty())
        return false;
    std::unique_ptr<TKxDataSet> outro(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT FIRST 1 PK_FILTRO FROM ALLFILTRO WHERE CODIGO = :CODIGO AND TIPO = :TIPO AND PK_FILTRO <> :PK_FILTRO")));
    outro->SetParamByName(QStringLiteral("CODIGO"), codigo);
    outro->SetParamByName(QStringLiteral("TIPO"), m_tipo);
    const TKxField* chave = qFiltro->FieldByName(QStringLiteral("PK_FILTRO"));
    outro->SetParamByName(QStringLiteral("PK_FILTRO"), chave->IsNull() ? qint64(-1) : chave->AsLargeInt());
    outro->Open();
    return !outro->IsEmpty();
}

void TManFiltros::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace manfiltros;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        // A row takes the screen's kind: without one there is nothing to give it.
        if (!TipoValido(m_tipo)) {
            Mensagem(kSemTipo, 0);
            trap = false;
        }
        break;
    case kxNavDeletar: {
        const qint64 chave = qFiltro->FieldByName(QStringLiteral("PK_FILTRO"))->AsLargeInt();
        const int tipoLinha = qFiltro->FieldByName(QStringLiteral("TIPO"))->AsInteger();
        if (FiltroEmUso(chave, tipoLinha)) {
            Mensagem(tipoLinha > 10 ? kEmUsoProduto : kEmUsoCliFor, 0);
            trap = false;
            return;
        }
        trap = ConfirmaExclusao();
        break;
    }
    case kxNavGravar:
        try {
            CheckRequiredControls({edtCodigo, edtDescricao});
        } catch (const EKxAbort&) {
            trap = false;
            return;
        }
        // Codes are unique within a kind, whichever way the save is reached.
        if (CodigoRepetido()) {
            Mensagem(kCodigoRepetido, 0);
            edtCodigo->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManFiltros::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manfiltros;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlDados->setEnabled(true);
        qFiltro->FieldByName(QStringLiteral("TIPO"))->SetAsInteger(m_tipo);
        edtCodigo->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            break;
        }
        {
            TKxConnection* conexao = qFiltro->Connection() ? qFiltro->Connection() : TKxConnection::GetDefault();
            if (conexao->InTransaction())
                conexao->Commit();
        }
        pnlDados->setEnabled(false);
        break;
    case kxNavCancelar:
        pnlDados->setEnabled(false);
        break;
    default:
        break;
    }
}
