#include "frmestoqueanalisennf.h"

#include "estoqueanalisehandle.h"
#include "estoqueanaliseprinthandle.h"

#include "dmcom.h"
#include "erpinfo.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxdblookupcombobox.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmestoqueanalise {

const QDate kPrimeiraDataAnalise(2005, 7, 1);
const QString kFormatoDataAnalise = QStringLiteral("dd/MM/yyyy");

struct TCampoAnalise {
    const char* nome;
    TFieldType tipo;
    int tamanho;
};

std::unique_ptr<TKxDataSet> TabelaAnalise(QObject* dono, std::initializer_list<TCampoAnalise> campos)
{
    auto tabela = std::make_unique<TKxDataSet>(dono);
    for (const TCampoAnalise& c : campos) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(c.nome);
        def.DataType = c.tipo;
        def.Size = c.tamanho;
        if (c.tipo == ftBCD)
            def.Precision = 18;
        tabela->FieldDefs().push_back(def);
    }
    tabela->CreateDataSet();
    for (const TCampoAnalise& c : campos)
        if (c.tipo == ftBCD)
            tabela->FieldByName(QString::fromLatin1(c.nome))->DisplayFormat = QStringLiteral("#,##0.00");
    return tabela;
}

// The eight amounts shared by the group and product tables.
const char* const kValoresAnalise[] = {"VlrAnterior", "VlrEntrada", "VlrSaida", "VlrFinalCalc",
                                "VlrFinal",    "VlrDifFinal", "QtdSaldoAnt", "QtdFinal"};

QList<TKxDbGridColumn> ColunasValoresAnalise()
{
    const char* const titulos[] = {"Anterior", "Entradas",  "Saídas",     "Final (calc)",
                                   "Final",    "Diferença", "Saldo Ant.", "Saldo Final"};
    QList<TKxDbGridColumn> colunas;
    for (int i = 0; i < 8; ++i) {
        TKxDbGridColumn c = TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(kValoresAnalise[i]),
                                                            QString::fromUtf8(titulos[i]), 95);
        c.Alignment = Qt::AlignRight;
        colunas << c;
    }
    return colunas;
}

template <typename T>
void GravaValoresAnalise(TKxDataSet* tabela, const T& linha)
{
    const TKxDecimal* valores[] = {&linha.VlrAnterior, &linha.VlrEntrada, &linha.VlrSaida, &linha.VlrFinalCalc,
                                   &linha.VlrFinal,    &linha.VlrDifFinal, &linha.QtdSaldoAnt, &linha.QtdFinal};
    for (int i = 0; i < 8; ++i)
        tabela->FieldByName(QString::fromLatin1(kValoresAnalise[i]))->SetAsBCD(*valores[i]);
}

void ProtegidoAnalise(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

}  // namespace frmestoqueanalise

using namespace frmestoqueanalise;

TFrmEstoqueAnaliseNFF::TFrmEstoqueAnaliseNFF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_analise(std::make_unique<TEstoqueAnaliseHandle>())
{
    setObjectName(QStringLiteral("FrmEstoqueAnaliseNFF"));
    setWindowTitle(QStringLiteral("Assistente de Análise de Estoque"));
    resize(900, 600);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Informe os Parâmetros"));

    m_dsParametros = new TKxDataSource(this);
    m_dsGrupos = new TKxDataSource(this);
    m_dsProdutos = new TKxDataSource(this);
    m_dsMovimentos = new TKxDataSource(this);

    const QDate hoje = QDate::currentDate();
    auto* periodo = new QGroupBox(QStringLiteral("Período"), tsBegin);
    auto* linhaPeriodo = new QHBoxLayout(periodo);
    const auto data = [periodo, &hoje, linhaPeriodo](const QString& rotulo, TKxEdit*& edit, QDateEdit*& picker) {
        linhaPeriodo->addWidget(new QLabel(rotulo, periodo));
        edit = new TKxEdit(periodo);
        edit->SetMascara(QStringLiteral("!99/99/9999;1; "));
        edit->setText(hoje.toString(kFormatoDataAnalise));
        edit->setMaximumWidth(100);
        linhaPeriodo->addWidget(edit);
        picker = new QDateEdit(hoje, periodo);
        picker->setDisplayFormat(kFormatoDataAnalise);
        picker->setCalendarPopup(true);
        linhaPeriodo->addWidget(picker);
    };
    data(QStringLiteral("De"), edtDataInicial, dtpDataInicial);
    data(QStringLiteral(" Até "), edtDataFinal, dtpDataFinal);
    linhaPeriodo->addStretch(1);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));

    gbGrupos = new QGroupBox(QStringLiteral("Grupos de Produtos"), tsBegin);
    auto* grupos = new QVBoxLayout(gbGrupos);
    const auto grupo = [this, grupos](const QString& rotulo, const QString& campo) {
        auto* lc = new TKxLocateCode(gbGrupos);
        lc->SetCaption(rotulo);
        lc->LocateTable = QStringLiteral("FATGRUPOPROD");
        lc->SetLocateKeyField(QStringLiteral("PK_GRUPOPROD"));
        lc->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        lc->setObjectName(campo);
        grupos->addWidget(lc);
        return lc;
    };
    lcGrupoInicial = grupo(QStringLiteral("Grupo de Produtos Inicial"), QStringLiteral("lcGrupoInicial"));
    lcGrupoFinal = grupo(QStringLiteral("Grupo de Produtos Final"), QStringLiteral("lcGrupoFinal"));

    cbEmpresa = new TKxDBLookupComboBox(tsBegin);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    cbEmpresa->SetCaption(QStringLiteral("Empresa"));
    cbEmpresa->KeyField = QStringLiteral("PK_EMPRESAS");
    cbEmpresa->ListField = QStringLiteral("NOME");

    gbProduto = new QGroupBox(QStringLiteral("Produto"), tsBegin);
    auto* produto = new QVBoxLayout(gbProduto);
    lcProduto = new TKxLocateCode(gbProduto);
    lcProduto->setObjectName(QStringLiteral("lcProduto"));
    lcProduto->SetCaption(QStringLiteral("Produto"));
    lcProduto->LocateTable = QStringLiteral("VIEW_FATPRODUTO");
    lcProduto->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    lcProduto->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    produto->addWidget(lcProduto);
    ckbTodosProd = new QCheckBox(QStringLiteral("Todos os Produtos"), tsBegin);
    ckbTodosProd->setObjectName(QStringLiteral("ckbTodosProd"));

    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addWidget(periodo);
    inicio->addWidget(gbGrupos);
    inicio->addWidget(cbEmpresa);
    inicio->addWidget(gbProduto);
    inicio->addWidget(ckbTodosProd);
    inicio->addStretch(1);

    const auto pagina = [this](const QString& titulo, const QString& nome, TKxDbGrid*& grade) {
        auto* folha = new QWidget(Pages);
        folha->setObjectName(nome);
        Pages->addTab(folha, titulo);
        auto* layout = new QVBoxLayout(folha);
        grade = new TKxDbGrid(folha);
        layout->addWidget(grade);
        return folha;
    };
    tsGrupos = pagina(QStringLiteral("Grupos"), QStringLiteral("tsGrupos"), grdGrupos);
    btnRelSintetico = new QPushButton(QStringLiteral("Relatório Sintético Produtos"), tsGrupos);
    tsGrupos->layout()->addWidget(btnRelSintetico);
    tsProdutos = pagina(QStringLiteral("Produtos Sintético"), QStringLiteral("tsProdutos"), grdProdutos);
    btnRelAnalitico = new QPushButton(QStringLiteral("Relatório Analítico Produtos"), tsProdutos);
    tsProdutos->layout()->addWidget(btnRelAnalitico);
    tsAnalitico = pagina(QStringLiteral("Produto Analítico"), QStringLiteral("tsAnalitico"), grdMovimentos);
    SetPaginas({tsBegin, tsGrupos, tsProdutos, tsAnalitico});

    connect(edtDataInicial, &QLineEdit::editingFinished, this, [this] { ProtegidoAnalise([this] { DataInicialExit(); }); });
    connect(edtDataFinal, &QLineEdit::editingFinished, this, [this] { ProtegidoAnalise([this] { DataFinalExit(); }); });
    connect(dtpDataInicial, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { edtDataInicial->setText(d.toString(kFormatoDataAnalise)); });
    connect(dtpDataFinal, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { edtDataFinal->setText(d.toString(kFormatoDataAnalise)); });
    connect(ckbTodosProd, &QCheckBox::toggled, this, [this] { ckbTodosProdClick(); });
    connect(btnRelSintetico, &QPushButton::clicked, this, [this] { ProtegidoAnalise([this] { btnRelSinteticoClick(); }); });
    connect(btnRelAnalitico, &QPushButton::clicked, this, [this] { ProtegidoAnalise([this] { btnRelAnaliticoClick(); }); });
}

TFrmEstoqueAnaliseNFF::~TFrmEstoqueAnaliseNFF()
{
    m_dsParametros->SetDataSet(nullptr);
    m_dsGrupos->SetDataSet(nullptr);
    m_dsProdutos->SetDataSet(nullptr);
    m_dsMovimentos->SetDataSet(nullptr);
}

void TFrmEstoqueAnaliseNFF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_parametros = TabelaAnalise(this, {{"fk_GrupoProdInicial", ftInteger, 0},
                                 {"fk_GrupoProdFinal", ftInteger, 0},
                                 {"Fk_Produto", ftString, 30},
                                 {"FK_EMPRESAS", ftInteger, 0}});
    m_parametros->Append();
    m_parametros->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_dsParametros->SetDataSet(m_parametros.get());
    lcGrupoInicial->SetDataSource(m_dsParametros);
    lcGrupoInicial->SetDataField(QStringLiteral("fk_GrupoProdInicial"));
    lcGrupoFinal->SetDataSource(m_dsParametros);
    lcGrupoFinal->SetDataField(QStringLiteral("fk_GrupoProdFinal"));
    lcProduto->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    lcProduto->SetDataSource(m_dsParametros);
    lcProduto->SetDataField(QStringLiteral("Fk_Produto"));
    TDmCom* dmCom = DmCom();
    if (!dmCom->qSelEmpresa->Active())
        dmCom->qSelEmpresa->Open();
    cbEmpresa->SetListSource(dmCom->DsSelEmpresa);
    cbEmpresa->SetDataSource(m_dsParametros);
    cbEmpresa->SetDataField(QStringLiteral("FK_EMPRESAS"));
    cbEmpresa->ReloadList();

    m_grupos = TabelaAnalise(this, {{"fk_grupoProd", ftInteger, 0}, {"VlrAnterior", ftBCD, 4}, {"VlrEntrada", ftBCD, 4},
                             {"VlrSaida", ftBCD, 4}, {"VlrFinalCalc", ftBCD, 4}, {"VlrFinal", ftBCD, 4},
                             {"VlrDifFinal", ftBCD, 4}, {"QtdSaldoAnt", ftBCD, 4}, {"QtdFinal", ftBCD, 4}});
    m_produtos = TabelaAnalise(this, {{"fk_grupoProd", ftInteger, 0}, {"fk_produto", ftString, 30},
                               {"prodDescr", ftString, 60}, {"VlrAnterior", ftBCD, 4}, {"VlrEntrada", ftBCD, 4},
                               {"VlrSaida", ftBCD, 4}, {"VlrFinalCalc", ftBCD, 4}, {"VlrFinal", ftBCD, 4},
                               {"VlrDifFinal", ftBCD, 4}, {"QtdSaldoAnt", ftBCD, 4}, {"QtdFinal", ftBCD, 4}});
    m_movimentos = TabelaAnalise(this, {{"fk_produto", ftString, 30}, {"data", ftDate, 0}, {"TipoMov", ftString, 1},
                                 {"qtdMov", ftBCD, 4}, {"vlrUnit", ftBCD, 4}, {"vlrTotal", ftBCD, 4},
                                 {"qtdEstoque", ftBCD, 4}, {"custoMedio", ftBCD, 4}, {"custoMedioTotal", ftBCD, 4}});
    m_dsGrupos->SetDataSet(m_grupos.get());
    m_dsProdutos->SetDataSet(m_produtos.get());
    m_dsMovimentos->SetDataSet(m_movimentos.get());

    grdGrupos->SetDataSource(m_dsGrupos);
    grdGrupos->Columns() = QList<TKxDbGridColumn>{TKxDbGridColumn::SomenteLeitura(QStringLiteral("fk_grupoProd"),
                                                                                 QStringLiteral("Grupo"), 70)}
                           + ColunasValoresAnalise();
    grdGrupos->ColumnsChanged();
    grdProdutos->SetDataSource(m_dsProdutos);
    grdProdutos->Columns() = QList<TKxDbGridColumn>{TKxDbGridColumn::SomenteLeitura(QStringLiteral("fk_produto"),
                                                                                   QStringLiteral("Produto"), 110)}
                             + ColunasValoresAnalise();
    grdProdutos->ColumnsChanged();
    grdProdutos->SetCheckField(true);
    if (grdProdutos->CheckColumnIndex() >= 0)
        grdProdutos->Columns()[grdProdutos->CheckColumnIndex()].Title = QStringLiteral("Seleciona");
    grdProdutos->ColumnsChanged();
    grdMovimentos->SetDataSource(m_dsMovimentos);
    QList<TKxDbGridColumn> movimentos;
    const char* const campos[][2] = {{"data", "Data"},
                                     {"TipoMov", "Tipo"},
                                     {"qtdMov", "Qtd. Mov."},
                                     {"vlrUnit", "Vlr. Unitário"},
                                     {"vlrTotal", "Vlr. Total"},
                                     {"qtdEstoque", "Saldo Estoque"},
                                     {"custoMedio", "Custo Médio"},
                                     {"custoMedioTotal", "Custo Médio Tot."}};
    for (const auto& c : campos)
        movimentos << TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]), 95);
    grdMovimentos->Columns() = movimentos;
    grdMovimentos->ColumnsChanged();
}

void TFrmEstoqueAnaliseNFF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

QDate TFrmEstoqueAnaliseNFF::Data(TKxEdit* edit, const QDate& padrao) const
{
    const QDate data = QDate::fromString(edit->text().trimmed(), kFormatoDataAnalise);
    return data.isValid() ? data : padrao;
}

void TFrmEstoqueAnaliseNFF::DataInicialExit()
{
    const QDate data = QDate::fromString(edtDataInicial->text().trimmed(), kFormatoDataAnalise);
    if (!data.isValid())
        return;
    edtDataInicial->setText(data.toString(kFormatoDataAnalise));
    dtpDataInicial->setDate(data);
    if (data < kPrimeiraDataAnalise) {
        // A warning only: the wizard goes on with the date typed.
        edtDataInicial->setFocus();
        KxShowMessage(QStringLiteral("O sistema está preparado para este processo somente a partir de 01/07/2005 !"));
    }
}

void TFrmEstoqueAnaliseNFF::DataFinalExit()
{
    const QDate data = QDate::fromString(edtDataFinal->text().trimmed(), kFormatoDataAnalise);
    if (!data.isValid())
        return;
    edtDataFinal->setText(data.toString(kFormatoDataAnalise));
    dtpDataFinal->setDate(data);
}

void TFrmEstoqueAnaliseNFF::ckbTodosProdClick()
{
    gbGrupos->setEnabled(!ckbTodosProd->isChecked());
    gbProduto->setEnabled(!ckbTodosProd->isChecked());
}

int TFrmEstoqueAnaliseNFF::Empresa() const
{
    if (!m_parametros || !m_parametros->Active())
        return RunTimeSession()->GetERPInfo()->IdEmpresa;
    return m_parametros->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger();
}

QString TFrmEstoqueAnaliseNFF::NomeEmpresa() const
{
    return cbEmpresa->currentText().trimmed();
}

void TFrmEstoqueAnaliseNFF::PaginaExibida(QWidget* sheet)
{
    if (m_ativado && sheet == tsGrupos)
        ProtegidoAnalise([this] { tsGruposShow(); });
}

void TFrmEstoqueAnaliseNFF::tsGruposShow()
{
    if (m_parametros->Active())
        m_parametros->CheckBrowseMode();
    const int grupoIni = m_parametros->FieldByName(QStringLiteral("fk_GrupoProdInicial"))->AsInteger();
    const int grupoFim = m_parametros->FieldByName(QStringLiteral("fk_GrupoProdFinal"))->AsInteger();
    const QDate hoje = QDate::currentDate();
    m_analise->Analisar(Empresa(), grupoIni, grupoFim, false, TKxDecimal(0, 4), Data(edtDataInicial, hoje),
                        Data(edtDataFinal, hoje));
    MostraResultado();
}

void TFrmEstoqueAnaliseNFF::MostraResultado()
{
    grdProdutos->SelectAllRows(false);
    m_grupos->EmptyDataSet();
    for (const TEstoqueAnaliseHandle::TGrupo& g : m_analise->Grupos()) {
        m_grupos->Append();
        m_grupos->FieldByName(QStringLiteral("fk_grupoProd"))->SetAsInteger(g.fk_grupoProd);
        GravaValoresAnalise(m_grupos.get(), g);
        m_grupos->Post();
    }
    m_produtos->EmptyDataSet();
    for (const TEstoqueAnaliseHandle::TProduto& p : m_analise->Produtos()) {
        m_produtos->Append();
        m_produtos->FieldByName(QStringLiteral("fk_grupoProd"))->SetAsInteger(p.fk_grupoProd);
        m_produtos->FieldByName(QStringLiteral("fk_produto"))->SetAsString(p.fk_produto);
        m_produtos->FieldByName(QStringLiteral("prodDescr"))->SetAsString(p.prodDescr.left(60));
        GravaValoresAnalise(m_produtos.get(), p);
        m_produtos->Post();
    }
    m_movimentos->EmptyDataSet();
    for (const TEstoqueAnaliseHandle::TMovimento& m : m_analise->Movimentos()) {
        m_movimentos->Append();
        m_movimentos->FieldByName(QStringLiteral("fk_produto"))->SetAsString(m.fk_produto);
        m_movimentos->FieldByName(QStringLiteral("data"))->SetAsDate(m.data);
        m_movimentos->FieldByName(QStringLiteral("TipoMov"))->SetAsString(m.TipoMov);
        m_movimentos->FieldByName(QStringLiteral("qtdMov"))->SetAsBCD(m.qtdMov);
        m_movimentos->FieldByName(QStringLiteral("vlrUnit"))->SetAsBCD(m.vlrUnit);
        m_movimentos->FieldByName(QStringLiteral("vlrTotal"))->SetAsBCD(m.vlrTotal);
        m_movimentos->FieldByName(QStringLiteral("qtdEstoque"))->SetAsBCD(m.qtdEstoque);
        m_movimentos->FieldByName(QStringLiteral("custoMedio"))->SetAsBCD(m.custoMedio);
        m_movimentos->FieldByName(QStringLiteral("custoMedioTotal"))->SetAsBCD(m.custoMedioTotal);
        m_movimentos->Post();
    }
    m_grupos->First();
    m_produtos->First();
    m_movimentos->First();
    grdGrupos->Rebind();
    grdProdutos->Rebind();
    grdMovimentos->Rebind();
}

QStringList TFrmEstoqueAnaliseNFF::ProdutosSelecionados() const
{
    QStringList produtos;
    const int campo = m_produtos->FieldByName(QStringLiteral("fk_produto"))->Index();
    for (int linha = 0; linha < m_produtos->RecordCount(); ++linha)
        if (grdProdutos->RowTicked(linha))
            produtos << m_produtos->ValueAt(linha, campo).toString();
    return produtos;
}

void TFrmEstoqueAnaliseNFF::Imprime(int modo, const QStringList& produtos)
{
    TEstoqueAnalisePrintHandle impressao;
    impressao.Analise = m_analise.get();
    impressao.Modo = modo;
    impressao.MostrarTodos = false;
    impressao.NomeEmpresa = NomeEmpresa();
    impressao.Produtos = produtos;
    impressao.Execute();
}

void TFrmEstoqueAnaliseNFF::btnRelSinteticoClick()
{
    Imprime(1, {});
}

void TFrmEstoqueAnaliseNFF::btnRelAnaliticoClick()
{
    Imprime(2, ProdutosSelecionados());
}
