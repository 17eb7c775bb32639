#include "frmmodelop3nnf.h"

#include "frmconfiguracaolocalestoquennf.h"
#include "frmvisualizarelatorio.h"
#include "relatoriomodelop3.h"

#include "empresa.h"
#include "inventariohandle.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<void(const TRelatorioDocumento&)> TFrmModeloP3NNF::Visualiza = [](const TRelatorioDocumento& documento) {
    auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
    tela->setWindowFlag(Qt::Window);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->setWindowTitle(QStringLiteral("Relatório Modelo P3"));
    tela->SetDocumento(documento);
    tela->show();
};

namespace {

TEmpresa* EmpresaP3()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

void CampoOpcaoP3(TKxClientDataSet* ds, const char* nome, int tamanho)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = ftString;
    def.Size = tamanho;
    ds->FieldDefs().append(def);
}

} // namespace

TFrmModeloP3NNF::TFrmModeloP3NNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TInventarioHandle>())
    , m_opcoes(std::make_unique<TKxClientDataSet>())
    , m_dsOpcoes(new TKxDataSource(this))
    , m_dsMovimento(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("FrmModeloP3NNF"));
    setWindowTitle(QStringLiteral("Modelo P3 - Controle da Produção e do Estoque"));
    resize(900, 560);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Pesquisa"));
    Label2->hide();
    auto* pesquisa = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* datas = new QGridLayout;
    auto data = [this](const char* nome) {
        auto* e = new TKxEdit(tsBegin);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetMascara(QStringLiteral("!99/99/9999;1; "));
        e->setMaxLength(10);
        return e;
    };
    DtInicial = data("DtInicial");
    DtFinal = data("DtFinal");
    DataInicial = new QDateEdit(tsBegin);
    DataInicial->setObjectName(QStringLiteral("DataInicial"));
    DataInicial->setCalendarPopup(true);
    DataFinal = new QDateEdit(tsBegin);
    DataFinal->setObjectName(QStringLiteral("DataFinal"));
    DataFinal->setCalendarPopup(true);
    datas->addWidget(new QLabel(QStringLiteral("Data Inicial"), tsBegin), 0, 0);
    datas->addWidget(DtInicial, 0, 1);
    datas->addWidget(DataInicial, 0, 2);
    datas->addWidget(new QLabel(QStringLiteral("Data Final"), tsBegin), 1, 0);
    datas->addWidget(DtFinal, 1, 1);
    datas->addWidget(DataFinal, 1, 2);
    datas->setColumnStretch(3, 1);
    pesquisa->addLayout(datas);
    auto* selecao = new QGroupBox(QStringLiteral(" Tipo de Seleção: "), tsBegin);
    auto* botoes = new QHBoxLayout(selecao);
    rbProdutos = new QRadioButton(QStringLiteral("Produtos"), selecao);
    rbProdutos->setObjectName(QStringLiteral("rbProdutos"));
    rbProdutos->setChecked(true);
    rbgruposinventario = new QRadioButton(QStringLiteral("Grupos de Inventário"), selecao);
    rbgruposinventario->setObjectName(QStringLiteral("rbgruposinventario"));
    botoes->addWidget(rbProdutos);
    botoes->addWidget(rbgruposinventario);
    pesquisa->addWidget(selecao);
    CheckBox1 = new QCheckBox(QStringLiteral("Subtotais de estoque por dia"), tsBegin);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    pesquisa->addWidget(CheckBox1);
    // The way to the stock-place types of the book.
    SpeedButton1 =
        new QPushButton(QStringLiteral("Definir Estoque de Terceiros, Outros Estabelecimentos e Diversos"), tsBegin);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    pesquisa->addWidget(SpeedButton1, 0, Qt::AlignLeft);
    pesquisa->addStretch(1);

    tsOpcoes = new QWidget(Pages);
    tsOpcoes->setObjectName(QStringLiteral("tsOpcoes"));
    auto* opcoes = new QVBoxLayout(tsOpcoes);
    auto produto = [this](const char* nome, const QString& titulo) {
        auto* l = new TKxLocateCode(tsOpcoes);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(titulo);
        l->LocateTable = QStringLiteral("FatProduto");
        l->SetLocateKeyField(QStringLiteral("PK_Produto"));
        l->SetLocateSearchFields(QStringLiteral("DescricaoRed"));
        l->SetLocateDisplayField(QStringLiteral("DescricaoRed"));
        l->SetLocateWhere(QStringLiteral("PRODATIVO = '1'"));
        return l;
    };
    ProdutoInicial = produto("ProdutoInicial", QStringLiteral("Produto Inicial"));
    ProdutoFinal = produto("ProdutoFinal", QStringLiteral("Produto Final"));
    opcoes->addWidget(ProdutoInicial);
    opcoes->addWidget(ProdutoFinal);
    bdggrupoinventario = new TKxDbGrid(tsOpcoes);
    bdggrupoinventario->setObjectName(QStringLiteral("bdggrupoinventario"));
    bdggrupoinventario->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bdggrupoinventario->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("pk_grupoinventario"), QStringLiteral("Código"), 60),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("grupoinventario"), QStringLiteral("Grupo de Inventário"), 260)};
    bdggrupoinventario->ColumnsChanged();
    bdggrupoinventario->SetCheckField(true);
    opcoes->addWidget(bdggrupoinventario, 1);
    marcartodos = new QPushButton(QStringLiteral("Marcar Todos"), tsOpcoes);
    marcartodos->setObjectName(QStringLiteral("marcartodos"));
    opcoes->addWidget(marcartodos, 0, Qt::AlignLeft);
    opcoes->addStretch(0);
    Pages->addTab(tsOpcoes, QStringLiteral("Opções"));

    tsEntradas = new QWidget(Pages);
    tsEntradas->setObjectName(QStringLiteral("tsEntradas"));
    auto* entradas = new QVBoxLayout(tsEntradas);
    bdbgEntrada = new TKxDbGrid(tsEntradas);
    bdbgEntrada->setObjectName(QStringLiteral("bdbgEntrada"));
    bdbgEntrada->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto col = &TKxDbGridColumn::SomenteLeitura;
    bdbgEntrada->Columns() = {col(QStringLiteral("descricao_produto"), QStringLiteral("Produto"), 200),
                              col(QStringLiteral("data"), QStringLiteral("Data"), 80),
                              col(QStringLiteral("especie"), QStringLiteral("Espécie"), 60),
                              col(QStringLiteral("serie"), QStringLiteral("Série"), 40),
                              col(QStringLiteral("numero"), QStringLiteral("Número"), 70),
                              col(QStringLiteral("entrada_saida"), QStringLiteral("E/S"), 30),
                              col(QStringLiteral("quantidade"), QStringLiteral("Quantidade"), 80),
                              col(QStringLiteral("valor"), QStringLiteral("Valor"), 80),
                              col(QStringLiteral("ipi"), QStringLiteral("IPI"), 60),
                              col(QStringLiteral("estoque"), QStringLiteral("Estoque"), 80),
                              col(QStringLiteral("observacao"), QStringLiteral("Observações"), 200)};
    bdbgEntrada->ColumnsChanged();
    m_handle->SetDataSourceP3(m_dsMovimento);
    bdbgEntrada->SetDataSource(m_dsMovimento);
    entradas->addWidget(bdbgEntrada, 1);
    KxButton1 = new QPushButton(QStringLiteral("Imprimir Movimentação"), tsEntradas);
    KxButton1->setObjectName(QStringLiteral("KxButton1"));
    KxButton1->setEnabled(false);
    entradas->addWidget(KxButton1, 0, Qt::AlignRight);
    Pages->addTab(tsEntradas, QStringLiteral("Entradas e Saidas no Periodo"));
    SetPaginas({tsBegin, tsOpcoes, tsEntradas});

    const QDate hoje = GetDefaultConnection()->DATE();
    DataInicial->setDate(hoje);
    DataFinal->setDate(hoje);
    DtInicial->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    DtFinal->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));

    connect(DataInicial, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { DtInicial->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(DataFinal, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { DtFinal->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(DtInicial, &QLineEdit::editingFinished, this,
            [this] { DataValida(DtInicial, DataInicial, QStringLiteral("Data Inicial Inválida")); });
    connect(DtFinal, &QLineEdit::editingFinished, this,
            [this] { DataValida(DtFinal, DataFinal, QStringLiteral("Data Final Inválida")); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            TFrmConfiguracaoLocalEstoqueNNF::AbreConfiguracaoLocalEstoque(this);
        });
    });
    connect(marcartodos, &QPushButton::clicked, this, [this] { MarcarTodos(); });
    connect(KxButton1, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ImprimirMovimentacao();
        });
    });
}

TFrmModeloP3NNF::~TFrmModeloP3NNF()
{
    m_dsMovimento->SetDataSet(nullptr);
    m_dsOpcoes->SetDataSet(nullptr);
}

void TFrmModeloP3NNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    DtInicial->setFocus();
}

bool TFrmModeloP3NNF::EmBranco(const QString& texto)
{
    for (const QChar c : texto)
        if (c.isDigit())
            return false;
    return true;
}

bool TFrmModeloP3NNF::DataValida(TKxEdit* edit, QDateEdit* picker, const QString& mensagem)
{
    if (EmBranco(edit->text()))
        return true;
    const QString texto = edit->text().trimmed();
    if (texto.left(2).toInt() > 31 || texto.mid(3, 2).toInt() > 12) {
        Mensagem(mensagem, 0);
        edit->setFocus();
        return false;
    }
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        Mensagem(QStringLiteral("'%1' não é uma data válida.").arg(texto), 0);
        edit->setFocus();
        return false;
    }
    picker->setDate(d);
    return true;
}

void TFrmModeloP3NNF::MontaOpcoes()
{
    m_dsOpcoes->SetDataSet(nullptr);
    ProdutoInicial->SetDataSource(nullptr);
    ProdutoFinal->SetDataSource(nullptr);
    bdggrupoinventario->SetDataSource(nullptr);
    m_opcoes = std::make_unique<TKxClientDataSet>();
    const bool grupos = rbgruposinventario->isChecked();
    if (grupos) {
        CampoOpcaoP3(m_opcoes.get(), "pk_grupoinventario", 1);
        CampoOpcaoP3(m_opcoes.get(), "grupoinventario", 30);
        m_opcoes->CreateDataSet();
        TInventarioHandle::CarregaGrupos(m_opcoes.get());
        m_opcoes->SetIndexFieldNames(QStringLiteral("grupoinventario;pk_grupoinventario"));
        m_opcoes->First();
        m_dsOpcoes->SetDataSet(m_opcoes.get());
        bdggrupoinventario->SetDataSource(m_dsOpcoes);
    } else {
        CampoOpcaoP3(m_opcoes.get(), "PK_ProdutoInicial", 30);
        CampoOpcaoP3(m_opcoes.get(), "PK_ProdutoFinal", 30);
        m_opcoes->CreateDataSet();
        m_opcoes->SetIndexFieldNames(QStringLiteral("PK_ProdutoInicial;PK_ProdutoFinal"));
        m_opcoes->Append();
        m_dsOpcoes->SetDataSet(m_opcoes.get());
        ProdutoInicial->SetDataSource(m_dsOpcoes);
        ProdutoInicial->SetDataField(QStringLiteral("PK_ProdutoInicial"));
        ProdutoFinal->SetDataSource(m_dsOpcoes);
        ProdutoFinal->SetDataField(QStringLiteral("PK_ProdutoFinal"));
    }
    bdggrupoinventario->setVisible(grupos);
    marcartodos->setVisible(grupos);
    ProdutoInicial->setVisible(!grupos);
    ProdutoFinal->setVisible(!grupos);
    if (!grupos)
        ProdutoInicial->setFocus();
}

void TFrmModeloP3NNF::MarcarTodos()
{
    if (!m_opcoes->Active())
        return;
    bdggrupoinventario->SelectAllRows(true);
    m_opcoes->First();
}

QString TFrmModeloP3NNF::ProdutoEscolhido(TKxLocateCode* lookup) const
{
    const QString campo =
        lookup == ProdutoInicial ? QStringLiteral("PK_ProdutoInicial") : QStringLiteral("PK_ProdutoFinal");
    if (!m_opcoes->Active() || !m_opcoes->FindField(campo))
        return {};
    if (m_opcoes->State() == dsEdit || m_opcoes->State() == dsInsert)
        m_opcoes->Post();
    return m_opcoes->FieldByName(campo)->AsString().trimmed();
}

bool TFrmModeloP3NNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsOpcoes) {
        if (EmBranco(DtInicial->text())) {
            Mensagem(QStringLiteral("Data Inicial não pode estar em branco"), 0);
            DtInicial->setFocus();
            return false;
        }
        if (EmBranco(DtFinal->text())) {
            Mensagem(QStringLiteral("Data Final não pode estar em branco"), 0);
            DtFinal->setFocus();
            return false;
        }
        if (!DataValida(DtInicial, DataInicial, QStringLiteral("Data Inicial Inválida")) ||
            !DataValida(DtFinal, DataFinal, QStringLiteral("Data Final Inválida")))
            return false;
        if (DataFinal->date() < DataInicial->date()) {
            Mensagem(QStringLiteral("Data Inicial não pode ser maior que Data Final"), 0);
            return false;
        }
        return true;
    }
    if (nextPage == tsEntradas) {
        m_grupos.clear();
        if (rbProdutos->isChecked()) {
            const QString inicial = ProdutoEscolhido(ProdutoInicial);
            const QString final = ProdutoEscolhido(ProdutoFinal);
            if (inicial.isEmpty()) {
                Mensagem(QStringLiteral("Produto Inicial não pode estar em branco"), 0);
                ProdutoInicial->setFocus();
                return false;
            }
            if (final.isEmpty()) {
                Mensagem(QStringLiteral("Produto Final não pode estar em branco"), 0);
                ProdutoFinal->setFocus();
                return false;
            }
            if (inicial > final) {
                Mensagem(QStringLiteral("Produto Inicial não pode ser maior que Produto Final"), 0);
                return false;
            }
            return true;
        }
        QStringList chaves;
        for (m_opcoes->First(); !m_opcoes->Eof(); m_opcoes->Next())
            if (bdggrupoinventario->GetRowSelected())
                chaves << m_opcoes->FieldByName(QStringLiteral("pk_grupoinventario"))->AsString();
        m_opcoes->First();
        if (chaves.isEmpty()) {
            Mensagem(QStringLiteral("Selecione ao menos um Grupo de Inventário!"), 0);
            return false;
        }
        m_grupos = chaves.join(u',');
    }
    return true;
}

void TFrmModeloP3NNF::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == tsBegin) {
            DtInicial->setFocus();
        } else if (sheet == tsOpcoes) {
            MontaOpcoes();
        } else if (sheet == tsEntradas) {
            const bool produtos = rbProdutos->isChecked();
            const QString inicial = produtos ? ProdutoEscolhido(ProdutoInicial) : QString();
            const QString final = produtos ? ProdutoEscolhido(ProdutoFinal) : QString();
            KxButton1->setEnabled(false);
            m_handle->GeraModeloP3(EmpresaP3()->GetFieldAsInteger(TEmpresa::PK_Empresas), inicial, m_grupos,
                                   CheckBox1->isChecked(), final, DataFinal->date(), DataInicial->date());
            m_handle->SetDataSourceP3(m_dsMovimento);
            KxButton1->setEnabled(m_handle->ModeloP3()->Active() && !m_handle->ModeloP3()->IsEmpty());
        }
    });
}

void TFrmModeloP3NNF::ImprimirMovimentacao()
{
    TKxClientDataSet* movimento = m_handle->ModeloP3();
    if (!movimento->Active() || movimento->IsEmpty())
        return;
    TEmpresa* empresa = EmpresaP3();
    TRelatorioModeloP3::TCabecalho cabecalho;
    cabecalho.Firma = empresa->GetFieldAsString(TEmpresa::NomeEmpresa);
    cabecalho.InscEst = empresa->GetFieldAsString(TEmpresa::ie);
    cabecalho.Cnpj = TRelatorioModeloP3::CnpjPontuado(empresa->GetFieldAsString(TEmpresa::CNPJ));
    cabecalho.DataIni = DtInicial->text();
    cabecalho.DataFim = DtFinal->text();
    cabecalho.GrupoInventario = !m_grupos.isEmpty();
    const TRelatorioDocumento documento = TRelatorioModeloP3::Gera(movimento, cabecalho);
    if (Visualiza)
        Visualiza(documento);
}
