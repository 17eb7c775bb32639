#include "mannaturezaoperacao.h"

#include "dmfatfis.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "naturezaoperacaofacade.h"
#include "tools.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace mannaturezaoperacao {

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

void Maiusculas(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    const QString valor = field->AsString().trimmed().toUpper();
    if (!field->IsNull() && field->AsString() != valor)
        field->SetAsString(valor);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

bool Editando(const TKxDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

}  // namespace mannaturezaoperacao

TManNaturezaOperacao::TManNaturezaOperacao(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace mannaturezaoperacao;
    setObjectName(QStringLiteral("ManNaturezaOperacao"));
    SetCaption(QStringLiteral("Naturezas de Operação"));
    qFatCFOP = DmFatFis()->qFatCFOP;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_CFOP AS CFOP, DESCRICAO, DESCRICAODETALHADA FROM FATCFOP"),
                         QStringLiteral("ORDER BY PK_CFOP")});
    LookUpForm1->VisibleColumns = QStringLiteral("CFOP,DESCRICAO,DESCRICAODETALHADA");
    LookUpForm1->TitulosColunas =
        QStringLiteral("CFOP\"CFOP\",DESCRICAO\"Descrição\",DESCRICAODETALHADA\"Descrição Detalhada\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CFOP");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmFatFis()->dsFatCFOP;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    edtCodigo = edit("edtCodigo", QStringLiteral("Código"), QStringLiteral("PK_CFOP"));
    edtCodigo->setMaxLength(6);
    edtCodigo->OnExit = [this](QWidget*) { edtCodigoExit(); };
    edtDescricao = edit("edtDescricao", QStringLiteral("Descricao"), QStringLiteral("DESCRICAO"));
    mmoDescricaoDetalhada = new TLabelDBMemo(grpDados);
    mmoDescricaoDetalhada->setObjectName(QStringLiteral("mmoDescricaoDetalhada"));
    mmoDescricaoDetalhada->SetDataSource(ds);
    mmoDescricaoDetalhada->SetDataField(QStringLiteral("DESCRICAODETALHADA"));
    auto* lblDetalhada = new QLabel(QStringLiteral("Decrição Detalhada"), grpDados);
    lblDetalhada->setBuddy(mmoDescricaoDetalhada);
    auto marca = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* c = new TLabelDbCheckBox(grpDados);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(field);
        return c;
    };
    ckbCalcComissao = marca("ckbCalcComissao", QStringLiteral("Calcula comissão"), QStringLiteral("CALCCOMISSAO"));
    ckbServico = marca("ckbServico", QStringLiteral("Natureza de Serviço"), QStringLiteral("SERVICO"));
    ckbAtualizaPrecoMedio =
        marca("ckbAtualizaPrecoMedio", QStringLiteral("Atualiza Preço Médo"), QStringLiteral("ATUALIZAPRECOMEDIO"));
    ckbOperCompraVenda =
        marca("ckbOperCompraVenda", QStringLiteral("Operação de Compra / Venda"), QStringLiteral("OPERCOMPRAVENDA"));
    ckbAtualizaPrecoVendaSped = marca("ckbAtualizaPrecoVendaSped", QStringLiteral("Atualiza Preço de Venda (SPED)"),
                                      QStringLiteral("ATUALIZAPRECOVENDASPED"));

    grid->addWidget(edtCodigo, 0, 0);
    grid->addWidget(edtDescricao, 0, 1, 1, 2);
    grid->addWidget(lblDetalhada, 1, 0, 1, 3);
    grid->addWidget(mmoDescricaoDetalhada, 2, 0, 1, 3);
    grid->addWidget(ckbCalcComissao, 3, 0);
    grid->addWidget(ckbServico, 3, 1);
    grid->addWidget(ckbAtualizaPrecoMedio, 4, 0);
    grid->addWidget(ckbOperCompraVenda, 4, 1);
    grid->addWidget(ckbAtualizaPrecoVendaSped, 5, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);

    btnSalvar = new QAction(QStringLiteral("Salvar"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnSalvar->setToolTip(QStringLiteral("Salvar arquivo de CFOPs"));
    connect(btnSalvar, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btnSalvarClick();
        });
    });
    btnCarregar = new QAction(QStringLiteral("Carregar"), this);
    btnCarregar->setObjectName(QStringLiteral("btnCarregar"));
    btnCarregar->setToolTip(QStringLiteral("Carregar arquivo de CFOPs"));
    connect(btnCarregar, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btnCarregarClick();
        });
    });
}

TManNaturezaOperacao::~TManNaturezaOperacao() = default;

void TManNaturezaOperacao::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatCFOP);
    ToolNavigator1->AddButton(btnSalvar);
    ToolNavigator1->AddButton(btnCarregar);
    const TTools tools;
    const bool lista = tools.ModoDesenvolvimento() || tools.TemParametro(QStringLiteral("-IMPORT"));
    btnSalvar->setVisible(lista);
    btnCarregar->setVisible(lista);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
    AtualizaBotoesLista();
}

void TManNaturezaOperacao::FormActivate()
{
    TFormPadraoSql::FormActivate();
    AtualizaBotoesLista();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManNaturezaOperacao::FormDestroy()
{
    qFatCFOP->Close();
    TFormPadraoSql::FormDestroy();
}

void TManNaturezaOperacao::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFatCFOP->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManNaturezaOperacao::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("CFOP")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManNaturezaOperacao::AtualizaBotoesLista()
{
    const bool pesquisa = KxPageControl->currentWidget() == KxPagPesquisa;
    btnSalvar->setEnabled(pesquisa);
    btnCarregar->setEnabled(pesquisa && Direitos().left(1) == QLatin1String("1"));
}

void TManNaturezaOperacao::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qFatCFOP->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qFatCFOP->SetParamByName(QStringLiteral("PK_CFOP"), ChaveEscolhida());
        qFatCFOP->Open();
        grpDados->setEnabled(false);
        edtCodigo->setEnabled(true);
    } else if (LookUpForm1->Form()) {
        LookUpForm1->RefreshSearch();
    }
    AtualizaBotoesLista();
}

bool TManNaturezaOperacao::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManNaturezaOperacao::edtCodigoExit()
{
    using namespace mannaturezaoperacao;
    if (qFatCFOP->State() != dsInsert)
        return;
    const QString codigo = Texto(qFatCFOP, "PK_CFOP").toUpper();
    if (codigo.isEmpty())
        return;
    if (RecordExistsByValues(Conexao(qFatCFOP), QStringLiteral("FATCFOP"), {QStringLiteral("PK_CFOP")}, {codigo})) {
        Mensagem(QStringLiteral("A Natureza de Operação ") + codigo + QStringLiteral(" já existe !!!"), 0);
        edtCodigo->setFocus();
        throw EKxAbort();
    }
}

bool TManNaturezaOperacao::ValidaCfop()
{
    using namespace mannaturezaoperacao;
    if (Texto(qFatCFOP, "PK_CFOP").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Código"));
        edtCodigo->setFocus();
        return false;
    }
    if (Texto(qFatCFOP, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descrição"));
        edtDescricao->setFocus();
        return false;
    }
    return true;
}

void TManNaturezaOperacao::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace mannaturezaoperacao;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaCfop();
        if (trap) {
            for (const char* campo : {"PK_CFOP", "DESCRICAO"})
                Maiusculas(qFatCFOP, campo);
            TKxField* detalhada = qFatCFOP->FieldByName(QStringLiteral("DESCRICAODETALHADA"));
            if (detalhada->IsNull() || detalhada->AsString().trimmed().isEmpty())
                detalhada->SetAsString(qFatCFOP->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
        }
        break;
    default:
        break;
    }
}

void TManNaturezaOperacao::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace mannaturezaoperacao;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        grpDados->setEnabled(true);
        edtCodigo->setEnabled(true);
        // A new CFOP counts in billing and in the debit/credit use.
        qFatCFOP->FieldByName(QStringLiteral("COMPOEFAT"))->SetAsString(QStringLiteral("1"));
        qFatCFOP->FieldByName(QStringLiteral("APROVEITADBCR"))->SetAsString(QStringLiteral("1"));
        edtCodigo->setFocus();
        break;
    case kxNavEditar:
        grpDados->setEnabled(true);
        edtCodigo->setEnabled(false);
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
            TKxConnection* connection = Conexao(qFatCFOP);
            if (connection->InTransaction())
                connection->Commit();
        }
        if (operation == kxNavGravar) {
            // A refused save keeps the record in edit, and its panel with it.
            const bool editando = Editando(qFatCFOP);
            edtCodigo->setEnabled(!editando || qFatCFOP->State() == dsInsert);
            grpDados->setEnabled(editando);
        }
        break;
    case kxNavCancelar:
        edtCodigo->setEnabled(true);
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}

void TManNaturezaOperacao::btnSalvarClick()
{
    qFatCFOP->DisableControls();
    try {
        TNaturezaOperacaoFacade::SalvarArquivo();
    } catch (...) {
        qFatCFOP->EnableControls();
        throw;
    }
    qFatCFOP->EnableControls();
}

void TManNaturezaOperacao::btnCarregarClick()
{
    // The button follows the rights; the check stays here for any other way in.
    if (Direitos().left(1) != QLatin1String("1"))
        throw EKxError(QStringLiteral("-Você não tem direito de inclusão neste formulário."));
    qFatCFOP->DisableControls();
    try {
        TNaturezaOperacaoFacade::CarregarArquivo(qFatCFOP);
    } catch (...) {
        qFatCFOP->EnableControls();
        throw;
    }
    qFatCFOP->EnableControls();
    if (LookUpForm1->Form())
        LookUpForm1->RefreshSearch();
}
