/*
 * A base wizard for layout-driven imports. A derived screen supplies reading (LeArquivo), the
 * error list (LinhasComErro) and the import step (Importa). Moving forward to the validation page
 * checks the file and layout, reads the file and copies each error row into the Erros dataset.
 * Moving forward to the last page runs Importa inside importacao::ImportaEmTransacao and writes
 * the four counts into the caption and value labels. Layout is a one-row in-memory dataset that
 * exists only to hold the key edited by the pk_layout lookup.
 */
#include "frmimportacaolayout.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds one column definition for the in-memory datasets; size 0 is the default for types without
// a length.
TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef d;
    d.Name = QLatin1String(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    return d;
}

}  // namespace

TFrmImportacaoLayout::TFrmImportacaoLayout(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção de Arquivo"));
    m_inicio = static_cast<QVBoxLayout*>(tsBegin->layout());

    // A one-column dataset with no table behind it. It holds the layout key that the pk_layout
    // lookup edits, and LayoutEscolhido reads that key back.
    Layout = new TKxDataSet(this);
    Layout->setObjectName(QStringLiteral("Layout"));
    Layout->FieldDefs() = {Campo("pk_layout", ftInteger)};
    m_dsLayout = new TKxDataSource(this);
    m_dsLayout->SetDataSet(Layout);

    auto* arquivo = new QGroupBox(tsBegin);
    auto* g = new QGridLayout(arquivo);
    NomeArquivo = new QLineEdit(arquivo);
    NomeArquivo->setObjectName(QStringLiteral("NomeArquivo"));
    SpeedButton1 = new QToolButton(arquivo);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    g->addWidget(new QLabel(QStringLiteral("Arquivo"), arquivo), 0, 0);
    g->addWidget(NomeArquivo, 0, 1);
    g->addWidget(SpeedButton1, 0, 2);
    pk_layout = new TKxLocateCode(arquivo);
    pk_layout->setObjectName(QStringLiteral("pk_layout"));
    pk_layout->LocateTable = QStringLiteral("AllEdiLayout");
    pk_layout->SetLocateKeyField(QStringLiteral("pk_ediLayout"));
    pk_layout->SetLocateSearchFields(QStringLiteral("descricao"));
    pk_layout->SetLocateDisplayField(QStringLiteral("descricao"));
    pk_layout->LocateWhereActiveInCad = true;
    pk_layout->SetDataSource(m_dsLayout);
    pk_layout->SetDataField(QStringLiteral("pk_layout"));
    g->addWidget(new QLabel(QStringLiteral("Layout"), arquivo), 1, 0);
    g->addWidget(pk_layout, 1, 1, 1, 2);
    chkValidar = new QRadioButton(QStringLiteral("Validar dados do arquivo"), arquivo);
    chkValidar->setObjectName(QStringLiteral("chkValidar"));
    chkValidarImport = new QRadioButton(QStringLiteral("Validar e Importar dados do arquivo"), arquivo);
    chkValidarImport->setObjectName(QStringLiteral("chkValidarImport"));
    // Validate-and-import is the default choice; Grava passes mode G for it and V for validate
    // only.
    chkValidarImport->setChecked(true);
    g->addWidget(chkValidar, 2, 1);
    g->addWidget(chkValidarImport, 3, 1);
    m_inicio->addWidget(arquivo);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString nome = QFileDialog::getOpenFileName(this, QString(), NomeArquivo->text());
        if (!nome.isEmpty())
            NomeArquivo->setText(nome);
    });

    Erros = new TKxDataSet(this);
    Erros->setObjectName(QStringLiteral("Erros"));
    // The sizes 60 and 150 match the truncation applied in Valida before each value is stored.
    Erros->FieldDefs() = {Campo("CODIGO", ftString, 60), Campo("MENS_ERRO", ftString, 150)};
    m_dsErros = new TKxDataSource(this);
    m_dsErros->SetDataSet(Erros);
    tsValidacao = new QWidget(Pages);
    tsValidacao->setObjectName(QStringLiteral("tsValidacao"));
    auto* validacao = new QVBoxLayout(tsValidacao);
    kxdbgItens = new TKxDbGrid(tsValidacao);
    kxdbgItens->setObjectName(QStringLiteral("kxdbgItens"));
    validacao->addWidget(kxdbgItens);
    Pages->addTab(tsValidacao, QStringLiteral("Validação"));

    tsImportacao = new QWidget(Pages);
    tsImportacao->setObjectName(QStringLiteral("tsImportacao"));
    m_final = new QVBoxLayout(tsImportacao);
    // Creates four caption/value rows, one per count Grava writes. Grava indexes Legendas and
    // Valores 0 to 3, so these rows must exist; screens may add further rows through m_final.
    for (int i = 0; i < 4; ++i)
        AdicionaLegenda();
    Pages->addTab(tsImportacao, QStringLiteral("Importação"));
    SetPaginas({tsBegin, tsValidacao, tsImportacao});
}

TFrmImportacaoLayout::~TFrmImportacaoLayout() = default;

void TFrmImportacaoLayout::AdicionaLegenda()
{
    auto* linha = new QHBoxLayout;
    auto* legenda = new QLabel(tsImportacao);
    auto* valor = new QLabel(tsImportacao);
    // Names are numbered from the current list size plus one, so the first call makes lblLegenda1
    // and lblValor1.
    legenda->setObjectName(QStringLiteral("lblLegenda%1").arg(Legendas.size() + 1));
    valor->setObjectName(QStringLiteral("lblValor%1").arg(Valores.size() + 1));
    valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    linha->addWidget(legenda);
    linha->addWidget(valor, 1);
    m_final->addLayout(linha);
    Legendas << legenda;
    Valores << valor;
}

void TFrmImportacaoLayout::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    Layout->Close();
    // The dataset is rebuilt and given one appended row, so the layout lookup has a record to edit
    // before anything is chosen.
    Layout->CreateDataSet();
    Layout->Append();
    Erros->Close();
    Erros->CreateDataSet();
    // m_tituloCodigo is read here, so a screen that changes the code caption must do so before
    // FormCreate, for example in its constructor.
    kxdbgItens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("CODIGO"), m_tituloCodigo, 120),
                             TKxDbGridColumn::SomenteLeitura(QStringLiteral("MENS_ERRO"),
                                                             QStringLiteral("Descrição do Erro"), 420)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->SetDataSource(m_dsErros);
    // The count labels start blank and are filled only by Grava.
    for (QLabel* l : Legendas)
        l->clear();
    for (QLabel* l : Valores)
        l->clear();
}

qint64 TFrmImportacaoLayout::LayoutEscolhido() const
{
    // Returns 0 when the dataset is closed, the field is absent or no layout was picked, so
    // callers test for a positive key.
    TKxField* f = Layout->Active() ? Layout->FindField(QStringLiteral("pk_layout")) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

void TFrmImportacaoLayout::VoltaInicio(QWidget* controle)
{
    Pages->setCurrentWidget(tsBegin);
    AtualizaBotoes();
    if (controle)
        controle->setFocus();
}

bool TFrmImportacaoLayout::ConfereEscolhas(const QString&)
{
    // The base rule only demands a chosen layout; a failure returns the user to the lookup field.
    if (LayoutEscolhido() <= 0) {
        Mensagem(QStringLiteral("Layout não informado."), 0);
        VoltaInicio(pk_layout);
        return false;
    }
    return true;
}

void TFrmImportacaoLayout::MostraMensagem(const QString& texto)
{
    Mensagem(texto, 0);
}

QStringList TFrmImportacaoLayout::LegendasContagem() const
{
    return {QStringLiteral("Número de registros do arquivo"),
            QStringLiteral("Número de registros importados SEM inconsistência"),
            QStringLiteral("Número de registros importados COM inconsistência"),
            QStringLiteral("Número de registros não importados")};
}

QString TFrmImportacaoLayout::MensagemComErros() const
{
    return QStringLiteral("Foram encontrados erros nos dados a serem importados!");
}

// Only a move forward acts: coming back from the finish page shows the list
// as it was.
void TFrmImportacaoLayout::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado())
        return;
    // Pages are compared by their place in the SetPaginas list. A move from index 0 to 1 validates
    // and a move from 1 to 2 imports. A move from 2 back to 1, or a previous page outside the list
    // (-1), does nothing.
    const int anterior = Paginas().indexOf(PaginaAnterior());
    if (anterior < 0 || anterior >= Paginas().indexOf(sheet))
        return;
    if (sheet == tsValidacao)
        Valida();
    else if (sheet == tsImportacao)
        Grava();
}

void TFrmImportacaoLayout::Valida()
{
    const QString arquivo = NomeArquivo->text().trimmed();
    const QFileInfo info(arquivo);
    // An empty name, a path that does not exist or a directory all send the user back to the file
    // field.
    if (arquivo.isEmpty() || !info.exists() || !info.isFile()) {
        Mensagem(QStringLiteral("Arquivo não localizado ou não informado."), 0);
        VoltaInicio(NomeArquivo);
        return;
    }
    if (!ConfereEscolhas(arquivo))
        return;
    KxProtege([&] {
        LeArquivo(arquivo, LayoutEscolhido());
        // The error list is emptied after reading, so a second validation replaces the old rows
        // instead of adding to them.
        Erros->EmptyDataSet();
        for (const auto& e : LinhasComErro()) {
            Erros->Append();
            // Codes and messages are cut to the field sizes declared in the constructor.
            Erros->FieldByName(QStringLiteral("CODIGO"))->SetAsString(e.first.left(60));
            Erros->FieldByName(QStringLiteral("MENS_ERRO"))->SetAsString(e.second.left(150));
            Erros->Post();
        }
        // Returns to the first row so the grid opens at the top of the list.
        Erros->First();
        // With no error rows, the user is told to move on; otherwise the screen's MensagemComErros
        // text is shown and the list stays visible.
        if (Erros->IsEmpty())
            MostraMensagem(QStringLiteral("Não foram encontrados erros nos dados a serem importados.\n\r"
                                          "Para importar clique no botão Avançar."));
        else
            MostraMensagem(MensagemComErros());
    });
}

void TFrmImportacaoLayout::Grava()
{
    // G means validate and import; V means validate only.
    const QString modo = chkValidarImport->isChecked() ? QStringLiteral("G") : QStringLiteral("V");
    KxProtege([&] {
        TImportacaoContagem c;
        // Importa runs inside ImportaEmTransacao. The counts are copied out through c and written
        // to the labels only after that call returns.
        importacao::ImportaEmTransacao([&] { c = Importa(modo); });
        const QStringList legendas = LegendasContagem();
        const int valores[] = {c.Lidos, c.SemInconsistencia, c.ComInconsistencia, c.NaoImportados};
        for (int i = 0; i < 4; ++i) {
            // value(i) yields an empty caption if a screen supplies fewer than four legends.
            Legendas[i]->setText(legendas.value(i));
            Valores[i]->setText(QString::number(valores[i]));
        }
    });
}
