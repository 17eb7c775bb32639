#include "frmfintipodoc.h"

#include "frafintipodocparcelas.h"
#include "fintipodoc.h"
#include "fintipodocparcelas.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"
#include "tipodocfacade.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace frmfintipodoc {

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

TKxDbCheckBox* Marca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& texto, const char* campo)
{
    auto* caixa = new TKxDbCheckBox(pai);
    caixa->setObjectName(QString::fromLatin1(nome));
    caixa->setText(texto);
    caixa->SetValueChecked(QStringLiteral("1"));
    caixa->SetValueUnchecked(QStringLiteral("0"));
    caixa->SetDataSource(ds);
    caixa->SetDataField(QString::fromLatin1(campo));
    return caixa;
}

}  // namespace frmfintipodoc

TFrmFinTipoDoc::TFrmFinTipoDoc(QWidget* parent)
    : TfrmPadraoBusiness(parent)
{
    using namespace frmfintipodoc;
    setObjectName(QStringLiteral("FrmFinTipoDoc"));
    setWindowTitle(QStringLiteral("Tipo de Documento"));

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(22);

    edtCodigo = Edit(pnlDados, DS, "edtCodigo", QStringLiteral("Código"), "PK_TIPODOC");
    edtCodigo->setMaximumWidth(90);
    edtDescricao = Edit(pnlDados, DS, "edtDescricao", QStringLiteral("Descrição"), "DESCRICAO");
    cbTipo = new TKxDBComboBox(pnlDados);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->SetCaption(QStringLiteral("Tipo"));
    cbTipo->SetItems({QStringLiteral("Ambos"), QStringLiteral("Receber"), QStringLiteral("Pagar")});
    cbTipo->SetItemsKey({QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("P")});
    cbTipo->SetDataSource(DS);
    cbTipo->SetDataField(QStringLiteral("TIPO"));
    chkAtivo = Marca(pnlDados, DS, "chkAtivo", QStringLiteral("Ativo"), "ATIVO");
    lcContaCorrente = new TKxLocateCode(pnlDados);
    lcContaCorrente->setObjectName(QStringLiteral("lcContaCorrente"));
    lcContaCorrente->SetCaption(QStringLiteral("Conta Corrente"));
    lcContaCorrente->LocateTable = QStringLiteral("AllContaCorrente");
    lcContaCorrente->SetLocateKeyField(QStringLiteral("pk_contaCorrente"));
    lcContaCorrente->SetLocateSearchFields(QStringLiteral("Descricao"));
    lcContaCorrente->SetLocateDisplayField(QStringLiteral("Descricao"));
    lcContaCorrente->SetDataSource(DS);
    lcContaCorrente->SetDataField(QStringLiteral("FK_CONTACORRENTE"));
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtDescricao, 0, 1, 1, 2);
    grade->addWidget(cbTipo, 0, 3);
    grade->addWidget(chkAtivo, 0, 4);
    grade->addWidget(lcContaCorrente, 1, 0, 1, 5);

    grpOperadora = new QGroupBox(QStringLiteral("Dados da Operadora"), pnlDados);
    grpOperadora->setObjectName(QStringLiteral("grpOperadora"));
    auto* operadora = new QHBoxLayout(grpOperadora);
    operadora->setContentsMargins(8, 24, 8, 8);
    edtTaxa = Edit(grpOperadora, DS, "edtTaxa", QStringLiteral("(%) Taxa"), "TAXAOPERADORA");
    edtDiaPagamento = Edit(grpOperadora, DS, "edtDiaPagamento", QStringLiteral("Dia de Pagamento"), "DIAPAGOPERADORA");
    operadora->addWidget(edtTaxa);
    operadora->addWidget(edtDiaPagamento);
    grade->addWidget(grpOperadora, 2, 0, 1, 5);

    auto* opcoes = new QGroupBox(pnlDados);
    opcoes->setObjectName(QStringLiteral("grpOpcoes"));
    auto* gradeOpcoes = new QGridLayout(opcoes);
    gradeOpcoes->setContentsMargins(8, 12, 8, 8);
    chkFormaPagto = Marca(opcoes, DS, "chkFormaPagto", QStringLiteral("Forma de Pagamento"), "FORMAPAGTO");
    edtDiasCredito = Edit(opcoes, DS, "edtDiasCredito", QStringLiteral("Dias para Crédito"), "QTDDIASPARACRED");
    chkGeraMovimento =
        Marca(opcoes, DS, "chkGeraMovimento", QStringLiteral("Gera Movimento Conta Corrente"), "GERAMOVTOCTACORR");
    chkCartaoCredito = Marca(opcoes, DS, "chkCartaoCredito", QStringLiteral("Cartão de Crédito"), "CARTAOCREDITO");
    chkFechamentoAgrupado =
        Marca(opcoes, DS, "chkFechamentoAgrupado", QStringLiteral("Fechamento Agrupado"), "FECHAMENTOAGRUPADO");
    chkIntegraPdv = Marca(opcoes, DS, "chkIntegraPdv", QStringLiteral("Integra PDV"), "INTEGRAPDV");
    chkTef = Marca(opcoes, DS, "chkTef", QStringLiteral("TEF"), "TEF");
    chkParceladoLoja = Marca(opcoes, DS, "chkParceladoLoja", QStringLiteral("Parcelado pela Loja"), "PARCELADOLOJA");
    chkCartaoDebito = Marca(opcoes, DS, "chkCartaoDebito", QStringLiteral("Cartão de Débito"), "CARTAODEB");
    chkDinheiro = Marca(opcoes, DS, "chkDinheiro", QStringLiteral("Dinheiro"), "DINHEIRO");
    // The cheque flag has its own column, apart from the debit card's.
    chkCheque = Marca(opcoes, DS, "chkCheque", QStringLiteral("Cheque"), "CHEQUE");
    gradeOpcoes->addWidget(chkFormaPagto, 0, 0);
    gradeOpcoes->addWidget(edtDiasCredito, 0, 1);
    gradeOpcoes->addWidget(chkGeraMovimento, 1, 0);
    gradeOpcoes->addWidget(chkCartaoCredito, 1, 1);
    gradeOpcoes->addWidget(chkFechamentoAgrupado, 2, 0);
    gradeOpcoes->addWidget(chkIntegraPdv, 2, 1);
    gradeOpcoes->addWidget(chkTef, 3, 0);
    gradeOpcoes->addWidget(chkParceladoLoja, 3, 1);
    gradeOpcoes->addWidget(chkCartaoDebito, 4, 0);
    gradeOpcoes->addWidget(chkDinheiro, 4, 1);
    gradeOpcoes->addWidget(chkCheque, 5, 0);
    grade->addWidget(opcoes, 3, 0, 1, 5);
    grade->setColumnStretch(2, 1);

    pnParcelas = new QWidget(KxPagDados);
    pnParcelas->setObjectName(QStringLiteral("pnParcelas"));
    auto* parcelas = new QVBoxLayout(pnParcelas);
    parcelas->setContentsMargins(0, 0, 0, 0);
    fraParcelas = new TfraFinTipoDocParcelas(pnParcelas);
    parcelas->addWidget(fraParcelas);
    pagina->addWidget(pnlDados);
    pagina->addWidget(pnParcelas, 1);

    connect(chkFormaPagto, &QAbstractButton::clicked, this, [this] { HabilitaCampos(true); });
    for (TKxDbCheckBox* caixa : {chkCartaoCredito, chkFechamentoAgrupado, chkIntegraPdv})
        connect(caixa, &QAbstractButton::clicked, this, [this] { HabilitaCampos(); });
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmFinTipoDoc::~TFrmFinTipoDoc()
{
    DS->OnStateChange = nullptr;
}

TFrmFinTipoDoc::THabilitacao TFrmFinTipoDoc::Habilitacao(bool formaPagto, bool cartaoCredito, bool cliqueFormaPagto)
{
    THabilitacao h;
    h.CartaoCredito = formaPagto;
    h.GeraMovimento = formaPagto;
    h.Taxa = formaPagto && cartaoCredito;
    h.DiaPagamento = h.Taxa;
    h.DiasCredito = cliqueFormaPagto ? formaPagto : formaPagto && !cartaoCredito;
    return h;
}

void TFrmFinTipoDoc::HabilitaCampos(bool cliqueFormaPagto)
{
    const THabilitacao h = Habilitacao(chkFormaPagto->isChecked(), chkCartaoCredito->isChecked(), cliqueFormaPagto);
    chkCartaoCredito->setEnabled(h.CartaoCredito);
    chkGeraMovimento->setEnabled(h.GeraMovimento);
    edtTaxa->setEnabled(h.Taxa);
    edtDiaPagamento->setEnabled(h.DiaPagamento);
    edtDiasCredito->setEnabled(h.DiasCredito);
}

void TFrmFinTipoDoc::FormCreate()
{
    m_tipoDoc = new TFinTipoDoc(this);
    fraParcelas->setParent(pnParcelas);
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_tipoDoc);
    fraParcelas->SetBusiness(m_tipoDoc->GetParcelas(), BusinessDataSet());
    SetPaginaAtiva(0);
}

void TFrmFinTipoDoc::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (!m_pesquisaPronta) {
            m_pesquisaPronta = true;
            const TSqlComando comando = TTipoDocFacade::SqlTipoDoc();
            LookUpForm->SetSQL({comando.Sql});
            LookUpForm->ReturnFromField = QStringLiteral("Código");
        }
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
        else
            LookUpForm->Execute();
    });
}

void TFrmFinTipoDoc::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando) {
        HabilitaCampos();
        if (isVisible())
            edtDescricao->setFocus();
    }
}
