#include "frmrelatoriorecebimentofiscal.h"

#include "frmvisualizarelatorio.h"
#include "grfrmpadraowizardpaginas.h"
#include "relatoriorecebimentofiscalimpressao.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace frmrecebimentofiscal {

const QString kAtencao = QStringLiteral("Atenção");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

TKxFieldDef Campo(const QString& nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

template <class T>
T* Nomeado(T* widget, const char* nome)
{
    widget->setObjectName(QString::fromLatin1(nome));
    return widget;
}

TKxLocateCode* LookUp(QWidget* pai, const char* nome, const QString& legenda, bool produto)
{
    auto* lc = Nomeado(new TKxLocateCode(pai), nome);
    lc->SetCaption(legenda);
    if (produto) {
        lc->LocateTable = QStringLiteral("FatProduto");
        lc->SetLocateKeyField(QStringLiteral("pk_produto"));
        lc->SetLocateSearchFields(QStringLiteral("DescricaoRed"));
        lc->SetLocateDisplayField(QStringLiteral("DescricaoRed"));
    } else {
        lc->LocateTable = QStringLiteral("AllCliFor");
        lc->SetLocateKeyField(QStringLiteral("pk_clifor"));
        lc->SetLocateSearchFields(QStringLiteral("Nome"));
        lc->SetLocateDisplayField(QStringLiteral("Nome"));
        lc->SetLocateWhere(QStringLiteral("fornecedor = 1"));
    }
    return lc;
}

QDate Data(const QLineEdit* edit)
{
    const QString texto = edit->text().trimmed();
    return texto.isEmpty() ? QDate() : QDate::fromString(texto, kFormatoData);
}

} // namespace frmrecebimentofiscal

namespace frf = frmrecebimentofiscal;
namespace wzp = wizardpaginas;

std::function<void(const TRelatorioDocumento&, const QString&)> TFrmRelatorioRecebimentoFiscal::Visualiza =
    [](const TRelatorioDocumento& documento, const QString& titulo) {
        auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
        tela->setWindowFlag(Qt::Window);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->setWindowTitle(titulo);
        tela->SetDocumento(documento);
        tela->show();
    };

TFrmRelatorioRecebimentoFiscal::TFrmRelatorioRecebimentoFiscal(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_filtros(std::make_unique<TKxClientDataSet>())
{
    setWindowTitle(QStringLiteral("Relatório de Notas de Entrada"));
    resize(820, 560);
    m_dsFiltros = new TKxDataSource(this);
    m_dsDados = new TKxDataSource(this);
    tsOpcoes = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Opções"));
    MontaOpcoes();
    tsAgrupamento = wzp::NovaPagina(Pages, QStringLiteral("Agrupamento"), "tsAgrupamento");
    MontaAgrupamento();
    tsFiltros = wzp::NovaPagina(Pages, QStringLiteral("Filtros"), "tsFiltros");
    MontaFiltros();
    tsDados = wzp::NovaPagina(Pages, QStringLiteral("Dados"), "tsDados");
    dbgDados = wzp::Grade(tsDados, "dbgDados", m_dsDados, {});
    wzp::Layout(tsDados)->addWidget(dbgDados, 1);
    btnImprimir = frf::Nomeado(new QPushButton(QStringLiteral("Imprimir"), tsDados), "btnImprimir");
    btnImprimir->setEnabled(false);
    wzp::Layout(tsDados)->addWidget(btnImprimir, 0, Qt::AlignRight);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { ImprimirClick(); }); });
    SetPaginas({tsOpcoes, tsAgrupamento, tsFiltros, tsDados});
}

TFrmRelatorioRecebimentoFiscal::~TFrmRelatorioRecebimentoFiscal()
{
    m_dsDados->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmRelatorioRecebimentoFiscal::MontaOpcoes()
{
    auto* status = new QGroupBox(
        QStringLiteral(" Selecione os status das notas a serem demonstradas no relatório: "), tsOpcoes);
    auto* statusLayout = new QVBoxLayout(status);
    chkTodas = frf::Nomeado(new QCheckBox(QStringLiteral("Todas as notas"), status), "chkTodas");
    chkRecebidas = frf::Nomeado(new QCheckBox(QStringLiteral("Notas Recebidas"), status), "chkRecebidas");
    chkAberto = frf::Nomeado(new QCheckBox(QStringLiteral("Em Aberto"), status), "chkAberto");
    chkFisico = frf::Nomeado(new QCheckBox(QStringLiteral("Recebido Físico"), status), "chkFisico");
    for (QCheckBox* c : {chkTodas, chkRecebidas, chkAberto, chkFisico})
        statusLayout->addWidget(c);
    connect(chkTodas, &QCheckBox::toggled, this, [this](bool marcado) {
        for (QCheckBox* c : {chkRecebidas, chkAberto, chkFisico}) {
            if (marcado)
                c->setChecked(false);
            c->setEnabled(!marcado);
        }
    });
    auto* tipo = new QGroupBox(QStringLiteral(" Selecione o tipo de relatório: "), tsOpcoes);
    auto* tipoLayout = new QVBoxLayout(tipo);
    rbAnalitico = frf::Nomeado(new QRadioButton(QStringLiteral("Analítico"), tipo), "rbAnalitico");
    rbSintetico = frf::Nomeado(new QRadioButton(QStringLiteral("Sintético"), tipo), "rbSintetico");
    tipoLayout->addWidget(rbAnalitico);
    tipoLayout->addWidget(new QLabel(QStringLiteral("(contendo descritivo por itens)"), tipo));
    tipoLayout->addWidget(rbSintetico);
    tipoLayout->addWidget(new QLabel(QStringLiteral("(contendo somente informações das notas)"), tipo));
    rbAnalitico->setChecked(true);
    wzp::Layout(tsOpcoes)->addWidget(status);
    wzp::Layout(tsOpcoes)->addWidget(tipo);
    wzp::Layout(tsOpcoes)->addStretch(1);
}

void TFrmRelatorioRecebimentoFiscal::MontaAgrupamento()
{
    auto* grupo = new QButtonGroup(tsAgrupamento);
    rbData = frf::Nomeado(new QRadioButton(QStringLiteral("Por Data de Entrada"), tsAgrupamento), "rbData");
    rbFornecedor = frf::Nomeado(new QRadioButton(QStringLiteral("Por Fornecedor"), tsAgrupamento), "rbFornecedor");
    rbNota = frf::Nomeado(new QRadioButton(QStringLiteral("Por Nota de Entrada"), tsAgrupamento), "rbNota");
    rbProduto = frf::Nomeado(new QRadioButton(QStringLiteral("Por Produto"), tsAgrupamento), "rbProduto");
    for (QRadioButton* r : {rbData, rbFornecedor, rbNota, rbProduto}) {
        grupo->addButton(r);
        wzp::Layout(tsAgrupamento)->addWidget(r);
    }
    rbData->setChecked(true);
    wzp::Layout(tsAgrupamento)->addStretch(1);
}

void TFrmRelatorioRecebimentoFiscal::MontaFiltros()
{
    auto* form = new QFormLayout();
    edtNotaInicial = frf::Nomeado(new QComboBox(tsFiltros), "edtNotaInicial");
    edtNotaFinal = frf::Nomeado(new QComboBox(tsFiltros), "edtNotaFinal");
    for (QComboBox* c : {edtNotaInicial, edtNotaFinal})
        c->setEditable(true);
    form->addRow(QStringLiteral("Nota Fiscal Inicial"), edtNotaInicial);
    form->addRow(QStringLiteral("Nota Fiscal Final"), edtNotaFinal);
    fk_produtoInicial = frf::LookUp(tsFiltros, "fk_produtoInicial", QStringLiteral("Produto Inicial"), true);
    fk_produtoFinal = frf::LookUp(tsFiltros, "fk_produtoFinal", QStringLiteral("Produto Final"), true);
    fk_fornecedorInicial = frf::LookUp(tsFiltros, "fk_fornecedorInicial", QStringLiteral("Fornecedor Inicial"), false);
    fk_fornecedorFinal = frf::LookUp(tsFiltros, "fk_fornecedorFinal", QStringLiteral("Fornecedor Final"), false);
    edtDataInicial = frf::Nomeado(new QLineEdit(tsFiltros), "edtDataInicial");
    edtDataFinal = frf::Nomeado(new QLineEdit(tsFiltros), "edtDataFinal");
    for (QLineEdit* e : {edtDataInicial, edtDataFinal})
        e->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    form->addRow(QStringLiteral("Data Inicial"), edtDataInicial);
    form->addRow(QStringLiteral("Data Final"), edtDataFinal);
    wzp::Layout(tsFiltros)->addLayout(form);
    for (TKxLocateCode* lc : {fk_produtoInicial, fk_produtoFinal, fk_fornecedorInicial, fk_fornecedorFinal})
        wzp::Layout(tsFiltros)->addWidget(lc);
    wzp::Layout(tsFiltros)->addStretch(1);
}

void TFrmRelatorioRecebimentoFiscal::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->FieldDefs() = {frf::Campo(QStringLiteral("fk_produtoInicial"), ftString, 30),
                              frf::Campo(QStringLiteral("fk_produtoFinal"), ftString, 30),
                              frf::Campo(QStringLiteral("fk_fornecedorInicial"), ftInteger),
                              frf::Campo(QStringLiteral("fk_fornecedorFinal"), ftInteger)};
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_dsFiltros->SetDataSet(m_filtros.get());
    const QList<QPair<TKxLocateCode*, const char*>> ligacoes = {{fk_produtoInicial, "fk_produtoInicial"},
                                                                {fk_produtoFinal, "fk_produtoFinal"},
                                                                {fk_fornecedorInicial, "fk_fornecedorInicial"},
                                                                {fk_fornecedorFinal, "fk_fornecedorFinal"}};
    for (const auto& [lc, campo] : ligacoes) {
        lc->SetDataSource(m_dsFiltros);
        lc->SetDataField(QString::fromLatin1(campo));
    }
}

bool TFrmRelatorioRecebimentoFiscal::Analitico() const
{
    return rbAnalitico->isChecked();
}

QString TFrmRelatorioRecebimentoFiscal::Ordem() const
{
    if (rbFornecedor->isChecked())
        return QStringLiteral("fornecedor");
    if (rbNota->isChecked())
        return QStringLiteral("nota");
    if (rbProduto->isChecked() && Analitico())
        return QStringLiteral("produto");
    return QStringLiteral("data");
}

TSelecaoStatusNotas TFrmRelatorioRecebimentoFiscal::Selecao() const
{
    return TRelatorioRecebimentoFiscalHandle::SelecaoStatus(chkTodas->isChecked(), chkRecebidas->isChecked(),
                                                           chkAberto->isChecked(), chkFisico->isChecked());
}

TFiltrosDigitados TFrmRelatorioRecebimentoFiscal::Filtros() const
{
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    auto texto = [this](const char* campo) {
        const TKxField* f = m_filtros->Active() ? m_filtros->FindField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->AsString() : QString();
    };
    TFiltrosDigitados filtros;
    filtros.NotaInicial = edtNotaInicial->currentText();
    filtros.NotaFinal = edtNotaFinal->currentText();
    filtros.ProdutoInicial = texto("fk_produtoInicial");
    filtros.ProdutoFinal = texto("fk_produtoFinal");
    filtros.FornecedorInicial = texto("fk_fornecedorInicial");
    filtros.FornecedorFinal = texto("fk_fornecedorFinal");
    filtros.DataInicial = frf::Data(edtDataInicial);
    filtros.DataFinal = frf::Data(edtDataFinal);
    return filtros;
}

void TFrmRelatorioRecebimentoFiscal::SetProdutos(const QString& inicial, const QString& final_)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("fk_produtoInicial"))->SetAsString(inicial);
    m_filtros->FieldByName(QStringLiteral("fk_produtoFinal"))->SetAsString(final_);
    m_filtros->Post();
}

void TFrmRelatorioRecebimentoFiscal::SetFornecedores(int inicial, int final_)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("fk_fornecedorInicial"))->SetAsInteger(inicial);
    m_filtros->FieldByName(QStringLiteral("fk_fornecedorFinal"))->SetAsInteger(final_);
    m_filtros->Post();
}

void TFrmRelatorioRecebimentoFiscal::Aviso(const QString& texto, QWidget* foco)
{
    CaixaMensagem(texto, frf::kAtencao, MB_ICONEXCLAMATION, MB_OK);
    if (foco && foco->isVisible())
        foco->setFocus();
}

QWidget* TFrmRelatorioRecebimentoFiscal::CampoDoFiltro(const QString& nome) const
{
    if (nome == QLatin1String("NotaFinal"))
        return edtNotaFinal;
    if (nome == QLatin1String("ProdutoInicial"))
        return fk_produtoInicial;
    if (nome == QLatin1String("ProdutoFinal"))
        return fk_produtoFinal;
    if (nome == QLatin1String("FornecedorInicial"))
        return fk_fornecedorInicial;
    if (nome == QLatin1String("FornecedorFinal"))
        return fk_fornecedorFinal;
    if (nome == QLatin1String("DataInicial"))
        return edtDataInicial;
    if (nome == QLatin1String("DataFinal"))
        return edtDataFinal;
    return edtNotaInicial;
}

bool TFrmRelatorioRecebimentoFiscal::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsAgrupamento && Selecao().Status.isEmpty()) {
        Aviso(QStringLiteral("Selecione ao menos uma opção de demonstração."), chkTodas);
        return false;
    }
    if (nextPage == tsDados) {
        // A date typed that cannot be read is never taken for a blank one.
        for (QLineEdit* e : {edtDataInicial, edtDataFinal}) {
            if (!e->text().trimmed().isEmpty() && !frf::Data(e).isValid()) {
                Aviso(e == edtDataInicial ? QStringLiteral("Data Inicial inválida.") : QStringLiteral("Data Final inválida."),
                      e);
                return false;
            }
        }
        const TFalhaFiltro falha = TRelatorioRecebimentoFiscalHandle::ValidaFiltros(Filtros(), Analitico());
        if (falha.Falhou()) {
            Aviso(falha.Mensagem, CampoDoFiltro(falha.Campo));
            return false;
        }
    }
    return true;
}

void TFrmRelatorioRecebimentoFiscal::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == tsOpcoes) {
            rbAnalitico->setChecked(true);
            for (QCheckBox* c : {chkTodas, chkRecebidas, chkAberto, chkFisico})
                c->setChecked(false);
        } else if (sheet == tsAgrupamento) {
            rbProduto->setVisible(Analitico());
            rbData->setChecked(true);
        } else if (sheet == tsFiltros) {
            fk_produtoInicial->setVisible(Analitico());
            fk_produtoFinal->setVisible(Analitico());
            SetProdutos(QString(), QString());
            m_filtros->Edit();
            m_filtros->FieldByName(QStringLiteral("fk_fornecedorInicial"))->Clear();
            m_filtros->FieldByName(QStringLiteral("fk_fornecedorFinal"))->Clear();
            m_filtros->Post();
            edtDataInicial->clear();
            edtDataFinal->clear();
            QStringList numeros;
            std::unique_ptr<TKxDataSet> lista =
                TRelatorioRecebimentoFiscalFacade::SQLNumerosNotas(RunTimeSession()->GetERPInfo()->IdEmpresa,
                                                                    Selecao().Status)
                    .CriaQuery();
            lista->Open();
            for (lista->First(); !lista->Eof(); lista->Next())
                numeros << lista->Fields(0)->AsString();
            for (QComboBox* c : {edtNotaInicial, edtNotaFinal}) {
                c->clear();
                c->addItems(numeros);
                c->setCurrentIndex(-1);
                c->setEditText(QString());
            }
            edtNotaInicial->setFocus();
        } else if (sheet == tsDados) {
            tsDadosShow();
        }
    });
}

void TFrmRelatorioRecebimentoFiscal::tsDadosShow()
{
    const bool analitico = Analitico();
    QVector<TKxDbGridColumn> colunas = {
        wzp::Coluna("NUMERO_NOTA", "Número da Nota", 90),      wzp::Coluna("DATA_ENTRADA", "Data de Entrada", 90),
        wzp::Coluna("NUMERO_PEDIDO", "Número do Pedido", 90),  wzp::Coluna("FORNECEDOR", "Fornecedor", 200),
        wzp::Coluna("DATA_DOCUMENTO", "Data do Documento", 90), wzp::Coluna("ICMSTotal", "Total ICMS", 80),
        wzp::Coluna("IPITotal", "Total IPI", 80),              wzp::Coluna("Frete", "Frete", 80),
        wzp::Coluna("TOTAL_NOTA", "Total da Nota", 90)};
    if (analitico)
        colunas += {wzp::Coluna("PK_PRODUTO", "Cód. Produto", 90),        wzp::Coluna("DESCRICAO_PRODUTO", "Produto", 200),
                    wzp::Coluna("QUANTIDADE", "Qtd", 70),                wzp::Coluna("VALOR_UNITARIO", "Valor Unitário", 90),
                    wzp::Coluna("VALOR_UNIT_CONTABIL", "Valor Contábil Unit.", 100), wzp::Coluna("VALOR_ICMS", "ICMS", 70),
                    wzp::Coluna("VALOR_IPI", "IPI", 70)};
    m_dsDados->SetDataSet(nullptr);
    const QString ordem = Ordem();
    const TFiltroRecebimentoFiscal filtro =
        TRelatorioRecebimentoFiscalHandle::Filtro(Filtros(), analitico, ordem, Selecao().Status);
    m_dados = TRelatorioRecebimentoFiscalFacade::SQLRelatorio(analitico ? QStringLiteral("analitico")
                                                                        : QStringLiteral("sintetico"),
                                                              RunTimeSession()->GetERPInfo()->IdEmpresa, filtro)
                  .CriaQuery();
    btnImprimir->setEnabled(false);
    TRelatorioRecebimentoFiscalHandle::AbreRelatorio(m_dados.get());
    btnImprimir->setEnabled(!m_dados->IsEmpty());
    if (analitico)
        TRelatorioRecebimentoFiscalHandle::OrdenaAnalitico(m_dados.get(), ordem);
    else
        TRelatorioRecebimentoFiscalHandle::OrdenaSintetico(m_dados.get(), ordem);
    m_dsDados->SetDataSet(m_dados.get());
    // The grid follows the new rows only when bound again.
    dbgDados->Rebind();
    dbgDados->Columns() = colunas;
    dbgDados->ColumnsChanged();
}

bool TFrmRelatorioRecebimentoFiscal::ImprimirClick()
{
    if (!m_dados || !m_dados->Active())
        return false;
    const bool analitico = Analitico();
    const QString ordem = Ordem();
    auto impressao = std::make_unique<TRelatorioRecebimentoFiscalImpressao>(analitico, ordem);
    if (!impressao->Conecta(m_dados.get()))
        return false;
    const TFiltrosDigitados f = Filtros();
    impressao->Prepara(Selecao().Subtitulo,
                       TRelatorioRecebimentoFiscalImpressao::TextoDatasNotas(f.DataInicial, f.DataFinal,
                                                                             f.NotaInicial.trimmed(), f.NotaFinal.trimmed()),
                       TRelatorioRecebimentoFiscalImpressao::TextoFornecedoresProdutos(
                           f.FornecedorInicial.trimmed(), f.FornecedorFinal.trimmed(),
                           analitico ? f.ProdutoInicial.trimmed() : QString(), f.ProdutoFinal.trimmed()));
    m_impressao = std::move(impressao);
    Visualiza(m_impressao->Gera(), QStringLiteral("Relatório de Notas de Entrada"));
    return true;
}
