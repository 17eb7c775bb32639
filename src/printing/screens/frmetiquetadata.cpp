#include "frmetiquetadata.h"

#include "config.h"
#include "etiqueta.h"
#include "etiquetadata.h"
#include "frmetiquetalayout.h"
#include "grxmlreader.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmetiquetadata {

void ProtegidoDados(const std::function<void()>& passo)
{
    KxProtege([&] {
        passo();
    });
}

QPushButton* BotaoDados(QWidget* pai, const QString& texto, const QString& dica = QString())
{
    auto* b = new QPushButton(texto, pai);
    b->setToolTip(dica);
    return b;
}

}  // namespace frmetiquetadata

using frmetiquetadata::BotaoDados;
using frmetiquetadata::ProtegidoDados;

// ---- Tipo de Etiqueta ----

TFrmTipoEtiqueta::TFrmTipoEtiqueta(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmTipoEtiqueta"));
    setWindowTitle(QStringLiteral("Tipo de Etiqueta"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addWidget(new QLabel(QStringLiteral("Selecione o Tipo de Etiqueta"), this));
    cbTipoEtiqueta = new QComboBox(this);
    cbTipoEtiqueta->addItems({QStringLiteral("Cliente"), QStringLiteral("Vendedor"), QStringLiteral("Fornecedor"),
                              QStringLiteral("Produto"), QStringLiteral("Transportadora")});
    layout->addWidget(cbTipoEtiqueta);
    auto* botoes = new QHBoxLayout;
    auto* ok = BotaoDados(this, QStringLiteral("&OK"));
    auto* cancelar = BotaoDados(this, QStringLiteral("&Cancelar"));
    botoes->addStretch(1);
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
}

QString TFrmTipoEtiqueta::Escolhe()
{
    TFrmTipoEtiqueta tela(KxMainWindow());
    tela.CreateForm();
    return KxExecModal(&tela) == QDialog::Accepted ? tela.cbTipoEtiqueta->currentText() : QString();
}

// ---- Configura Dados da Etiqueta ----

TFrmEtiquetaData::TFrmEtiquetaData(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmEtiquetaData"));
    setWindowTitle(QStringLiteral("Configura Dados da Etiqueta"));
    auto* principal = new QVBoxLayout(ClientArea());
    auto* modelo = new QFormLayout;
    KxCBModeloEtiqueta = new QComboBox(this);
    modelo->addRow(QStringLiteral("Modelo"), KxCBModeloEtiqueta);
    principal->addLayout(modelo);

    auto* listas = new QHBoxLayout;
    lbColunasDisponivel = new QListWidget(this);
    lbColunasDisponivel->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbColunasSelecionado = new QListWidget(this);
    lbColunasSelecionado->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* meio = new QVBoxLayout;
    auto* spSelecionaUm = BotaoDados(this, QStringLiteral(">"));
    auto* spDisponivelUm = BotaoDados(this, QStringLiteral("<"));
    auto* spSelecionaTodos = BotaoDados(this, QStringLiteral(">>"));
    auto* spDisponivelTodos = BotaoDados(this, QStringLiteral("<<"));
    for (QPushButton* b : {spSelecionaUm, spDisponivelUm, spSelecionaTodos, spDisponivelTodos})
        meio->addWidget(b);
    meio->addStretch(1);
    auto* ordem = new QVBoxLayout;
    auto* SpeedButton1 = BotaoDados(this, QStringLiteral("▲"), QStringLiteral("Movimenta o campo p/ cima."));
    auto* SpeedButton4 = BotaoDados(this, QStringLiteral("▼"), QStringLiteral("Movimenta o campo /p baixo."));
    ordem->addWidget(SpeedButton1);
    ordem->addWidget(SpeedButton4);
    ordem->addStretch(1);
    listas->addWidget(lbColunasDisponivel, 1);
    listas->addLayout(meio);
    listas->addWidget(lbColunasSelecionado, 1);
    listas->addLayout(ordem);
    principal->addLayout(listas, 1);

    auto* agrupa = new QHBoxLayout;
    EditAgrupaColuna = new QLineEdit(this);
    EditAgrupaColuna->setReadOnly(true);
    auto* SpeedButton5 = BotaoDados(this, QStringLiteral("+"), QStringLiteral("Agrupa colunas"));
    auto* SpeedButton6 = BotaoDados(this, QStringLiteral(">"), QStringLiteral("Incluir Agrupamento"));
    auto* SpeedButton7 = BotaoDados(this, QStringLiteral("X"), QStringLiteral("Limpa agrupamento"));
    agrupa->addWidget(EditAgrupaColuna, 1);
    for (QPushButton* b : {SpeedButton5, SpeedButton6, SpeedButton7})
        agrupa->addWidget(b);
    principal->addLayout(agrupa);
    auto* detalhe = new QFormLayout;
    KxEditLabel = new QLineEdit(this);
    KxEditLabel->setMaxLength(10);
    kxcbTipoBarra = new QComboBox(this);
    kxcbTipoBarra->addItems({QStringLiteral("CODE39"), QStringLiteral("CODE128"), QStringLiteral("I2of5"),
                             QStringLiteral("EAN"), QStringLiteral("UPC")});
    detalhe->addRow(QStringLiteral("Label"), KxEditLabel);
    detalhe->addRow(QStringLiteral("Tipo Barra"), kxcbTipoBarra);
    kxcbTipoBarra->hide();
    principal->addLayout(detalhe);
    auto* botoes = new QHBoxLayout;
    auto* spEtiquetaLayOut = BotaoDados(this, QStringLiteral("&Lay-Out"));
    botoes->addWidget(spEtiquetaLayOut);
    connect(spEtiquetaLayOut, &QPushButton::clicked, this, [this] { ProtegidoDados([this] { spEtiquetaLayOutClick(); }); });
    SpeedButton2 = BotaoDados(this, QStringLiteral("&Gravar"), QStringLiteral("Grava configuração da etiqueta"));
    SpeedButton3 = BotaoDados(this, QStringLiteral("&Cancelar"));
    botoes->addStretch(1);
    botoes->addWidget(SpeedButton2);
    botoes->addWidget(SpeedButton3);
    principal->addLayout(botoes);

    connect(spSelecionaUm, &QPushButton::clicked, this, [this] { Move(true, false); });
    connect(spDisponivelUm, &QPushButton::clicked, this, [this] { Move(false, false); });
    connect(spSelecionaTodos, &QPushButton::clicked, this, [this] { Move(true, true); });
    connect(spDisponivelTodos, &QPushButton::clicked, this, [this] { Move(false, true); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(lbColunasSelecionado, &QListWidget::currentRowChanged, this, [this] {
        KxEditLabelExit();
        lbColunasSelecionadoClick();
    });
    connect(KxEditLabel, &QLineEdit::editingFinished, this, [this] { KxEditLabelExit(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        ProtegidoDados([this] {
            Grava();
            accept();
        });
    });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { reject(); });
}

TFrmEtiquetaData::~TFrmEtiquetaData() = default;

void TFrmEtiquetaData::Edita(const QString& chave, const QString& modo, const QString& tipo)
{
    TFrmEtiquetaData tela(KxMainWindow());
    tela.CreateForm();
    tela.Prepara(chave, modo, tipo);
    KxExecModal(&tela);
}

void TFrmEtiquetaData::Prepara(const QString& chave, const QString& modo, const QString& tipo)
{
    m_dados = std::make_unique<TEtiquetaData>(chave);
    m_modo = modo;
    m_tipo = tipo;
    CarregaDados();
}

QStringList TFrmEtiquetaData::Itens(const QListWidget* lista)
{
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i)
        itens << lista->item(i)->text();
    return itens;
}

void TFrmEtiquetaData::Preenche(QListWidget* lista, const QStringList& itens)
{
    lista->clear();
    lista->addItems(itens);
}

void TFrmEtiquetaData::CarregaDados()
{
    KxCBModeloEtiqueta->clear();
    KxCBModeloEtiqueta->addItems(TEtiquetaDAO::Modelos());
    KxCBModeloEtiqueta->setCurrentIndex(-1);
    if (m_modo == QLatin1String("NOVO")) {
        m_dados->TipoEtiqueta = m_tipo;
        Preenche(lbColunasDisponivel, m_dados->DisplayNames().split(QLatin1Char(','), Qt::SkipEmptyParts));
        lbColunasSelecionado->clear();
        kxcbTipoBarra->setCurrentText(QStringLiteral("EAN"));
        return;
    }
    m_dados->Load();
    KxCBModeloEtiqueta->setCurrentIndex(KxCBModeloEtiqueta->findText(m_dados->ModeloEtiqueta));
    m_tipo = m_dados->TipoEtiqueta;
    Preenche(lbColunasSelecionado, m_dados->GetColunasDisplay().split(QLatin1Char(','), Qt::SkipEmptyParts));
    Preenche(lbColunasDisponivel, m_dados->AvailableFields());
    kxcbTipoBarra->setCurrentText(m_dados->TipoCodigoBarra.isEmpty() ? QStringLiteral("EAN")
                                                                     : m_dados->TipoCodigoBarra);
}

void TFrmEtiquetaData::Move(bool paraSelecionados, bool todos)
{
    QListWidget* de = paraSelecionados ? lbColunasDisponivel : lbColunasSelecionado;
    QListWidget* para = paraSelecionados ? lbColunasSelecionado : lbColunasDisponivel;
    QStringList origem = Itens(de);
    QStringList destino = Itens(para);
    QList<int> selecionados;
    for (QListWidgetItem* item : de->selectedItems())
        selecionados << de->row(item);
    TEtiquetaData::MoveFields(origem, destino, todos, selecionados);
    Preenche(de, origem);
    Preenche(para, destino);
}

void TFrmEtiquetaData::SpeedButton1Click()
{
    const int linha = lbColunasSelecionado->currentRow();
    if (linha <= 0)
        return;
    lbColunasSelecionado->insertItem(linha - 1, lbColunasSelecionado->takeItem(linha));
    lbColunasSelecionado->setCurrentRow(linha - 1);
}

void TFrmEtiquetaData::SpeedButton4Click()
{
    const int linha = lbColunasSelecionado->currentRow();
    if (linha < 0 || linha >= lbColunasSelecionado->count() - 1)
        return;
    lbColunasSelecionado->insertItem(linha + 1, lbColunasSelecionado->takeItem(linha));
    lbColunasSelecionado->setCurrentRow(linha + 1);
}

void TFrmEtiquetaData::SpeedButton5Click()
{
    QListWidgetItem* atual = lbColunasDisponivel->currentItem();
    if (!atual)
        return;
    const QString texto = EditAgrupaColuna->text();
    EditAgrupaColuna->setText(texto.isEmpty() ? atual->text() : texto + QLatin1Char('+') + atual->text());
    const QList<QListWidgetItem*> selecionados = lbColunasDisponivel->selectedItems();
    if (selecionados.isEmpty())
        delete atual;
    for (QListWidgetItem* item : selecionados)
        delete item;
}

void TFrmEtiquetaData::SpeedButton6Click()
{
    if (EditAgrupaColuna->text().isEmpty())
        return;
    lbColunasSelecionado->addItem(EditAgrupaColuna->text());
    EditAgrupaColuna->clear();
}

void TFrmEtiquetaData::SpeedButton7Click()
{
    EditAgrupaColuna->clear();
}

void TFrmEtiquetaData::lbColunasSelecionadoClick()
{
    QListWidgetItem* atual = lbColunasSelecionado->currentItem();
    m_legendaDe.clear();
    if (!atual)
        return;
    const bool barra = atual->text().toUpper().contains(QLatin1String("BARRA"));
    kxcbTipoBarra->setVisible(barra);
    KxEditLabel->setVisible(!barra);
    if (barra)
        return;
    m_legendaDe = atual->text();
    KxEditLabel->clear();
    for (const TEtiquetaData::TLegenda& l : m_dados->Legendas)
        if (l.campo == m_legendaDe)
            KxEditLabel->setText(l.label);
}

void TFrmEtiquetaData::KxEditLabelExit()
{
    if (m_legendaDe.isEmpty())
        return;
    const QString legenda = KxEditLabel->text();
    bool achou = false;
    for (TEtiquetaData::TLegenda& l : m_dados->Legendas)
        if (l.campo == m_legendaDe) {
            l.label = legenda;
            achou = true;
        }
    if (!achou && !legenda.isEmpty())
        m_dados->Legendas.push_back({m_legendaDe, legenda});
}

void TFrmEtiquetaData::spEtiquetaLayOutClick()
{
    const QString exibicao = Itens(lbColunasSelecionado).join(QLatin1Char(','));
    m_dados->TipoEtiqueta = m_tipo;
    m_dados->PosicaoLayOut = TFrmEtiquetaLayOut::Edita(m_dados->TranslateFields(exibicao, false), exibicao,
                                                        m_dados->PosicaoLayOut, KxCBModeloEtiqueta->currentText());
}

void TFrmEtiquetaData::Grava()
{
    KxEditLabelExit();
    if (KxCBModeloEtiqueta->currentText().isEmpty()) {
        KxCBModeloEtiqueta->setFocus();
        throw EKxError(QStringLiteral("-informe o modelo da etiqueta."));
    }
    m_dados->TipoEtiqueta = m_tipo;
    m_dados->SetColunas(Itens(lbColunasSelecionado).join(QLatin1Char(',')));
    m_dados->ModeloEtiqueta = KxCBModeloEtiqueta->currentText();
    m_dados->TipoCodigoBarra = kxcbTipoBarra->currentText();
    m_dados->Save();
}

// ---- Assistente de Cadastro de Dados de Etiqueta ----

TFrmEtiquetaDataNNF::TFrmEtiquetaDataNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmEtiquetaDataNNF"));
    setWindowTitle(QStringLiteral("Assistente de Cadastro de Dados de Etiqueta"));
    resize(640, 480);
    m_ds = new TKxDataSource(this);
    auto* pagina = new QWidget(Pages);
    pagina->setObjectName(QStringLiteral("tsDados"));
    Pages->addTab(pagina, QStringLiteral("Dados da Etiqueta"));
    auto* layout = new QVBoxLayout(pagina);
    grdDados = new TKxDbGrid(pagina);
    layout->addWidget(grdDados);
    auto* botoes = new QHBoxLayout;
    btNovo = BotaoDados(pagina, QStringLiteral("&Novo"));
    btEditar = BotaoDados(pagina, QStringLiteral("&Editar"));
    btExcluir = BotaoDados(pagina, QStringLiteral("Ex&cluir"));
    btImportar = BotaoDados(pagina, QStringLiteral("&Importar"));
    btExportar = BotaoDados(pagina, QStringLiteral("E&xportar"));
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btImportar, btExportar})
        botoes->addWidget(b);
    botoes->addStretch(1);
    layout->addLayout(botoes);
    SetPaginas({pagina});
    btnBack->hide();
    btnNext->hide();
    btnFinish->hide();

    PerguntaNome = [] { return InputBoxText(QStringLiteral("Novo Modelo"), QStringLiteral("Digite o nome do Modelo"), {}); };
    PerguntaNomeImportado = [] {
        return InputBoxText(QStringLiteral("Novo Dado"), QStringLiteral("Digite o nome do Dado da etiqueta"), {});
    };
    EscolheTipo = [] { return TFrmTipoEtiqueta::Escolhe(); };
    ArquivoImportar = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Importar"), QString(), QStringLiteral("*.etq"));
    };
    ArquivoExportar = [this](const QString& proposto) {
        QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar"), proposto + QStringLiteral(".etq"),
                                                       QStringLiteral("*.etq"), nullptr,
                                                       QFileDialog::DontConfirmOverwrite);
        if (!arquivo.isEmpty() && QFileInfo(arquivo).suffix().isEmpty())
            arquivo += QStringLiteral(".etq");
        return arquivo;
    };
    Edita = [](const QString& chave, const QString& modo, const QString& tipo) {
        TFrmEtiquetaData::Edita(chave, modo, tipo);
    };
    connect(btNovo, &QPushButton::clicked, this, [this] { ProtegidoDados([this] { btNovoClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { ProtegidoDados([this] { btEditarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { ProtegidoDados([this] { btExcluirClick(); }); });
    connect(btImportar, &QPushButton::clicked, this, [this] { ProtegidoDados([this] { btImportarClick(); }); });
    connect(btExportar, &QPushButton::clicked, this, [this] { ProtegidoDados([this] { btExportarClick(); }); });
}

TFrmEtiquetaDataNNF::~TFrmEtiquetaDataNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmEtiquetaDataNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    AtualizaLista();
}

void TFrmEtiquetaDataNNF::AtualizaLista()
{
    m_ds->SetDataSet(nullptr);
    m_lista = TEtiquetaDataFacade::ListConfigs(TEtiquetaData::Prefixo, true);
    m_ds->SetDataSet(m_lista.get());
    grdDados->SetDataSource(m_ds);
    grdDados->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome"), 400)};
    grdDados->ColumnsChanged();
}

void TFrmEtiquetaDataNNF::btNovoClick()
{
    const QString nome = PerguntaNome().trimmed();
    if (nome.isEmpty())
        return;
    const QString tipo = EscolheTipo();
    if (!tipo.isEmpty())
        Edita(TEtiquetaData::Chave(nome, tipo), QStringLiteral("NOVO"), tipo);
    AtualizaLista();
}

void TFrmEtiquetaDataNNF::btEditarClick()
{
    if (!m_lista || m_lista->IsEmpty())
        return;
    Edita(m_lista->FieldByName(QStringLiteral("PK_CONFIG"))->AsString().trimmed(), QStringLiteral("EDITAR"), QString());
    AtualizaLista();
}

void TFrmEtiquetaDataNNF::btExcluirClick()
{
    if (m_lista && !m_lista->IsEmpty())
        TEtiquetaDataFacade::DeleteConfig(m_lista->FieldByName(QStringLiteral("PK_CONFIG"))->AsString().trimmed());
    AtualizaLista();
}

QString TFrmEtiquetaDataNNF::LeTipoArquivo(const QString& arquivo)
{
    TConfig config(TEtiquetaData::Prefixo);
    config.Reader()->LoadFromFile(arquivo);
    const QString tipo = config.IsSet(QStringLiteral("TipoEtiqueta"))
        ? config.GetValue(QStringLiteral("TipoEtiqueta")).toString().trimmed()
        : QString();
    if (TEtiquetaData::TypeCode(tipo).isEmpty())
        throw EKxError(QStringLiteral("-O arquivo \"%1\" não informa um tipo de etiqueta conhecido.")
                           .arg(QFileInfo(arquivo).fileName()));
    return tipo;
}

void TFrmEtiquetaDataNNF::btImportarClick()
{
    const QString arquivo = ArquivoImportar();
    if (arquivo.isEmpty())
        return;
    const QString nome = PerguntaNomeImportado().trimmed();
    if (nome.isEmpty())
        return;
    try {
        TEtiquetaData(TEtiquetaData::Chave(nome, LeTipoArquivo(arquivo))).ImportFromFile(arquivo);
    } catch (...) {
        AtualizaLista();
        throw;
    }
    AtualizaLista();
}

void TFrmEtiquetaDataNNF::btExportarClick()
{
    if (!m_lista || m_lista->IsEmpty())
        return;
    const QString arquivo = ArquivoExportar(m_lista->FieldByName(QStringLiteral("NOME"))->AsString().trimmed());
    if (arquivo.isEmpty())
        return;
    if (QFileInfo::exists(arquivo) && Pergunta(QStringLiteral("Arquivo já existe, sobrepor?")) != IDYES)
        return;
    TEtiquetaData(m_lista->FieldByName(QStringLiteral("PK_CONFIG"))->AsString().trimmed()).ExportToFile(arquivo);
}
