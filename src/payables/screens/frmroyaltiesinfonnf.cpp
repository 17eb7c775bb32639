#include "frmroyaltiesinfonnf.h"

#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "royaltiesinfobufferhandle.h"
#include "selpadrao.h"
#include "sqlcomando.h"
#include "uroyaltiesinfodao.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmroyaltiesinfonnf {

TKxDBEdit* Taxa(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    edit->setMaxLength(6);
    return edit;
}

template <typename F>
void Protegido(F&& acao)
{
    KxProtege([&] {
        acao();
    });
}

}  // namespace frmroyaltiesinfonnf

TfrmRoyaltiesInfoNNF::TfrmRoyaltiesInfoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_licenciadores(TKxDataSet::CreateQuery(TuRoyaltiesInfoDAO::SqlLicenciadores()))
    , m_produtos(TKxDataSet::CreateQuery(QString()))
    , m_dsLicenciadores(new TKxDataSource(this))
    , m_dsProdutos(new TKxDataSource(this))
{
    using namespace frmroyaltiesinfonnf;
    setObjectName(QStringLiteral("frmRoyaltiesInfoNNF"));
    setWindowTitle(QStringLiteral("Informações sobre Royalties"));
    resize(760, 480);
    m_dsLicenciadores->SetDataSet(m_licenciadores.get());
    m_dsProdutos->SetDataSet(m_produtos.get());

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Fornecedor"));
    Label2->setText(QStringLiteral("Licenciadores de royalties e a condição de pagamento dos seus títulos."));
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    grdLicenciadores = new TKxDbGrid(tsBegin);
    grdLicenciadores->setObjectName(QStringLiteral("grdLicenciadores"));
    grdLicenciadores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLicenciadores->SetDataSource(m_dsLicenciadores);
    const auto col = &TKxDbGridColumn::SomenteLeitura;
    grdLicenciadores->Columns() = {col(QStringLiteral("FK_CLIFOR"), QStringLiteral("Código"), 70),
                                   col(QStringLiteral("NOME"), QStringLiteral("Fornecedor"), 220),
                                   col(QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 120)};
    grdLicenciadores->ColumnsChanged();
    pagina->addWidget(grdLicenciadores, 1);
    auto* linha = new QHBoxLayout;
    cbCondPagto = new QComboBox(tsBegin);
    cbCondPagto->setObjectName(QStringLiteral("cbCondPagto"));
    cbCondPagto->setToolTip(QStringLiteral("Condição de Pagamento"));
    lblPendente = new QLabel(tsBegin);
    lblPendente->setObjectName(QStringLiteral("lblPendente"));
    btnAdiciona = new QPushButton(QStringLiteral("Adiciona"), tsBegin);
    btnAdiciona->setObjectName(QStringLiteral("btnAdiciona"));
    btnExclui = new QPushButton(QStringLiteral("Exclui"), tsBegin);
    btnExclui->setObjectName(QStringLiteral("btnExclui"));
    btnGrava = new QPushButton(QStringLiteral("Grava"), tsBegin);
    btnGrava->setObjectName(QStringLiteral("btnGrava"));
    linha->addWidget(new QLabel(QStringLiteral("Condição de Pagamento"), tsBegin));
    linha->addWidget(cbCondPagto, 1);
    linha->addWidget(lblPendente);
    linha->addWidget(btnAdiciona);
    linha->addWidget(btnExclui);
    linha->addWidget(btnGrava);
    pagina->addLayout(linha);

    tsProdutos = new QWidget(Pages);
    tsProdutos->setObjectName(QStringLiteral("tsProdutos"));
    auto* produtos = new QVBoxLayout(tsProdutos);
    navProdutos = new TKxToolNavigator(tsProdutos);
    navProdutos->setObjectName(QStringLiteral("navProdutos"));
    produtos->addWidget(navProdutos);
    grdProdutos = new TKxDbGrid(tsProdutos);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdProdutos->SetDataSource(m_dsProdutos);
    grdProdutos->Columns() = {col(QStringLiteral("FK_PRODUTO"), QStringLiteral("Código"), 90),
                              col(QStringLiteral("FK_CLIFOR"), QStringLiteral("Código Fornecedor"), 90),
                              col(QStringLiteral("PERCENTUAL"), QStringLiteral("Royalties"), 70),
                              col(QStringLiteral("ALIQPIS"), QStringLiteral("PIS"), 60),
                              col(QStringLiteral("ALIQCOFINS"), QStringLiteral("COFINS"), 60)};
    grdProdutos->ColumnsChanged();
    produtos->addWidget(grdProdutos, 1);
    auto* campos = new QHBoxLayout;
    campos->setContentsMargins(0, 20, 0, 0);
    lcProduto = new TKxLocateCode(tsProdutos);
    lcProduto->setObjectName(QStringLiteral("lcProduto"));
    lcProduto->SetCaption(QStringLiteral("Produto"));
    lcProduto->LocateTable = QStringLiteral("Fatproduto");
    lcProduto->SetLocateKeyField(QStringLiteral("pk_produto"));
    lcProduto->SetLocateSearchFields(QStringLiteral("Descricao"));
    lcProduto->SetLocateDisplayField(QStringLiteral("Descricao"));
    lcProduto->SetDataSource(m_dsProdutos);
    lcProduto->SetDataField(QStringLiteral("FK_PRODUTO"));
    edtRoyalties = Taxa(tsProdutos, m_dsProdutos, "edtRoyalties", QStringLiteral("Royalties"), "PERCENTUAL");
    edtPis = Taxa(tsProdutos, m_dsProdutos, "edtPis", QStringLiteral("PIS"), "ALIQPIS");
    edtCofins = Taxa(tsProdutos, m_dsProdutos, "edtCofins", QStringLiteral("COFINS"), "ALIQCOFINS");
    campos->addWidget(lcProduto, 2);
    campos->addWidget(edtRoyalties);
    campos->addWidget(edtPis);
    campos->addWidget(edtCofins);
    produtos->addLayout(campos);
    Pages->addTab(tsProdutos, QStringLiteral("Produtos"));
    SetPaginas({tsBegin, tsProdutos});

    navProdutos->SetKxDataSet(m_produtos.get());
    navProdutos->ActionCommit = true;
    for (int botao : {nbPrimeiro, nbAnterior, nbProximo, nbUltimo})
        navProdutos->Buttons(botao)->setVisible(false);
    navProdutos->OnBeforeManagerRec = [this](int operation, bool& trap) {
        switch (operation) {
        case kxNavNovo:
        case kxNavEditar:
            HabilitaProduto(true);
            break;
        case kxNavGravar: {
            const QString produto = m_produtos->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
            if (produto.isEmpty()) {
                Mensagem(QStringLiteral("Produto deve ser selecionado."));
                lcProduto->setFocus();
                trap = false;
            } else if (m_produtos->State() == dsInsert &&
                       TRoyaltiesInfoBufferHandle::ProdutoCadastrado(m_licenciador, produto)) {
                Mensagem(QStringLiteral("Produto selecionado já cadastrado para o cliente."));
                lcProduto->setEnabled(true);
                lcProduto->setFocus();
                trap = false;
            } else {
                HabilitaProduto(false);
            }
            break;
        }
        case kxNavCancelar:
            HabilitaProduto(false);
            break;
        default:
            break;
        }
    };
    navProdutos->OnAfterManagerRec = [this](int operation, bool) {
        if (operation == kxNavNovo)
            m_produtos->FieldByName(QStringLiteral("FK_CLIFOR"))->SetValue(m_licenciador);
    };

    connect(btnAdiciona, &QPushButton::clicked, this, [this] { Protegido([this] { btnAdicionaClick(); }); });
    connect(btnGrava, &QPushButton::clicked, this, [this] { Protegido([this] { btnGravaClick(); }); });
    connect(btnExclui, &QPushButton::clicked, this, [this] { Protegido([this] { btnExcluiClick(); }); });
    m_dsLicenciadores->OnDataChange = [this](TKxDataSource*, TKxField*) {
        if (!m_pendentes.isEmpty() || !m_licenciadores->Active() || m_licenciadores->IsEmpty())
            return;
        const int indice = cbCondPagto->findData(m_licenciadores->FieldByName(QStringLiteral("FK_CONDPAGTO"))->Value());
        cbCondPagto->setCurrentIndex(indice);
    };
    HabilitaProduto(false);
}

TfrmRoyaltiesInfoNNF::~TfrmRoyaltiesInfoNNF()
{
    m_dsLicenciadores->OnDataChange = nullptr;
}

void TfrmRoyaltiesInfoNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    frmroyaltiesinfonnf::Protegido([this] {
        cbCondPagto->clear();
        for (const kxsql::TRow& linha : kxsql::Select(
                 GetDefaultConnection(), QStringLiteral("SELECT PK_CONDPAGTO, DESCRICAO FROM FATCONDPAGTO ORDER BY DESCRICAO")))
            cbCondPagto->addItem(linha[1].toString().trimmed(), linha[0]);
        CarregaLicenciadores();
    });
}

void TfrmRoyaltiesInfoNNF::HabilitaProduto(bool ligado)
{
    for (QWidget* campo : {static_cast<QWidget*>(lcProduto), static_cast<QWidget*>(edtRoyalties),
                           static_cast<QWidget*>(edtPis), static_cast<QWidget*>(edtCofins)})
        campo->setEnabled(ligado);
}

void TfrmRoyaltiesInfoNNF::AtualizaBotoes()
{
    const bool pendente = !m_pendentes.isEmpty();
    btnGrava->setEnabled(pendente || LicenciadorAtual() > 0);
    btnAdiciona->setEnabled(!pendente);
    btnExclui->setEnabled(!pendente && LicenciadorAtual() > 0);
    lblPendente->setText(pendente ? QStringLiteral("Gravar fornecedor %1").arg(m_pendentes.first()) : QString());
}

qint64 TfrmRoyaltiesInfoNNF::LicenciadorAtual() const
{
    if (!m_licenciadores->Active() || m_licenciadores->IsEmpty())
        return 0;
    return m_licenciadores->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
}

void TfrmRoyaltiesInfoNNF::CarregaLicenciadores(qint64 posicionaEm)
{
    m_licenciadores->Close();
    m_licenciadores->Open();
    if (posicionaEm > 0)
        m_licenciadores->Locate(QStringLiteral("FK_CLIFOR"), posicionaEm);
    AtualizaBotoes();
}

void TfrmRoyaltiesInfoNNF::btnAdicionaClick(const QList<qint64>& escolhidos)
{
    CarregaLicenciadores();
    QList<qint64> fornecedores = escolhidos;
    if (fornecedores.isEmpty()) {
        std::unique_ptr<TKxDataSet> selecao(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT FK_CLIFOR FROM ROYALTIESFORNECEDORES WHERE 1 = 0")));
        selecao->Open();
        TSelPadrao tela(this);
        tela.Titulo = QStringLiteral("Seleção de Fornecedores");
        tela.Sql = TuRoyaltiesInfoDAO::SqlFornecedoresDisponiveis();
        tela.Campos = QStringLiteral("pk_clifor,nome");
        tela.Titulos = QStringLiteral("Código,Nome");
        tela.CampoOrigem = QStringLiteral("pk_clifor");
        tela.CampoDestino = QStringLiteral("fk_clifor");
        tela.QueryDestino = selecao.get();
        tela.Prepara();
        KxExecModal(&tela);
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            fornecedores << selecao->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    }
    if (TRoyaltiesInfoBufferHandle::PrimeiraCondPagto() == 0) {
        Mensagem(QStringLiteral("Não existe Condição de Pagamento cadastrada."));
        return;
    }
    if (fornecedores.isEmpty())
        return;
    m_pendentes = fornecedores;
    cbCondPagto->setCurrentIndex(cbCondPagto->findData(TRoyaltiesInfoBufferHandle::PrimeiraCondPagto()));
    AtualizaBotoes();
    cbCondPagto->setFocus();
}

void TfrmRoyaltiesInfoNNF::btnGravaClick()
{
    const int condicao = cbCondPagto->currentIndex() < 0 ? 0 : cbCondPagto->currentData().toInt();
    if (condicao < 1) {
        Mensagem(QStringLiteral("Condição de Pagamento é uma informação obrigatória."));
        cbCondPagto->setFocus();
        return;
    }
    const qint64 fornecedor = m_pendentes.isEmpty() ? LicenciadorAtual() : m_pendentes.first();
    if (fornecedor <= 0)
        return;
    TRoyaltiesInfoBufferHandle::GravaLicenciador(fornecedor, condicao);
    m_pendentes.removeAll(fornecedor);
    CarregaLicenciadores(fornecedor);
}

void TfrmRoyaltiesInfoNNF::btnExcluiClick()
{
    const qint64 fornecedor = LicenciadorAtual();
    try {
        TRoyaltiesInfoBufferHandle::ExcluiLicenciador(fornecedor);
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& erro) {
        Mensagem(erro.Message().mid(erro.Message().startsWith(QLatin1Char('-')) ? 1 : 0));
        return;
    }
    CarregaLicenciadores();
}

void TfrmRoyaltiesInfoNNF::CarregaProdutos()
{
    TuRoyaltiesInfoDAO::SqlProdutosLicenciador(m_licenciador).AplicaEm(m_produtos.get());
    m_produtos->SetRefreshCache(true);
    m_produtos->Open();
}

void TfrmRoyaltiesInfoNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsProdutos)
        return;
    frmroyaltiesinfonnf::Protegido([this] {
        m_licenciador = LicenciadorAtual();
        CarregaProdutos();
        btnNext->setEnabled(false);
    });
}
