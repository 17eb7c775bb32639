#include "datasetgroupeditor.h"

#include "datapreviewdataset.h"
#include "datasetgroup.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "layoutdesignerhooks.h"
#include "sqlhighlighter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

TfrmDataSetGroupEditor::TfrmDataSetGroupEditor(QWidget* parent)
    : TGRFrmPadrao(parent)
    , m_preview(new TDataPreviewDataSet(this))
    , m_dsPreview(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("frmDataSetGroupEditor"));
    setWindowTitle(QStringLiteral("Editor DataSets"));
    setSizeGripEnabled(true);
    setMinimumSize(760, 520);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(900, 600);
    m_preview->setObjectName(QStringLiteral("DataPreview"));
    m_dsPreview->SetDataSet(m_preview);

    auto* splitter = new QSplitter(Qt::Horizontal, ClientArea());
    auto* main = new QVBoxLayout(ClientArea());
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(splitter);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("DataGroup Name"), left));
    edGroupName = new QLineEdit(left);
    edGroupName->setObjectName(QStringLiteral("edGroupName"));
    leftLayout->addWidget(edGroupName);

    auto* boxDs = new QGroupBox(QStringLiteral("Datasets"), left);
    auto* dsLayout = new QVBoxLayout(boxDs);
    auto* dsBar = new QHBoxLayout;
    btnAddDS = new QToolButton(boxDs);
    btnAddDS->setObjectName(QStringLiteral("btnAddDS"));
    btnAddDS->setText(QStringLiteral("+"));
    btnAddDS->setToolTip(QStringLiteral("Adicionar dataset"));
    btnDelDS = new QToolButton(boxDs);
    btnDelDS->setObjectName(QStringLiteral("btnDelDS"));
    btnDelDS->setText(QStringLiteral("-"));
    btnDelDS->setToolTip(QStringLiteral("Excluir dataset"));
    dsBar->addWidget(btnAddDS);
    dsBar->addWidget(btnDelDS);
    dsBar->addStretch(1);
    dsLayout->addLayout(dsBar);
    ListDS = new QTreeWidget(boxDs);
    ListDS->setObjectName(QStringLiteral("ListDS"));
    ListDS->setColumnCount(1);
    ListDS->setHeaderHidden(true);
    ListDS->setRootIsDecorated(false);
    ListDS->setSelectionBehavior(QAbstractItemView::SelectRows);
    dsLayout->addWidget(ListDS);
    leftLayout->addWidget(boxDs, 1);

    auto* boxFld = new QGroupBox(QStringLiteral("Campos"), left);
    auto* fldLayout = new QVBoxLayout(boxFld);
    auto* fldBar = new QHBoxLayout;
    btnCampos = new QToolButton(boxFld);
    btnCampos->setObjectName(QStringLiteral("btnCampos"));
    btnCampos->setText(QStringLiteral("Campos"));
    btnCampos->setToolTip(QStringLiteral("Atualizar a lista de campos"));
    fldBar->addWidget(btnCampos);
    fldBar->addStretch(1);
    fldLayout->addLayout(fldBar);
    ListFLD = new QTreeWidget(boxFld);
    ListFLD->setObjectName(QStringLiteral("ListFLD"));
    ListFLD->setColumnCount(2);
    ListFLD->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Descricao")});
    ListFLD->setRootIsDecorated(false);
    fldLayout->addWidget(ListFLD);
    leftLayout->addWidget(boxFld, 1);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* boxSql = new QGroupBox(QStringLiteral("Comando SQL"), right);
    auto* sqlLayout = new QVBoxLayout(boxSql);
    btnExecuta = new QPushButton(QStringLiteral("Executar"), boxSql);
    btnExecuta->setObjectName(QStringLiteral("btnExecuta"));
    btnExecuta->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    auto* sqlBar = new QHBoxLayout;
    sqlBar->addWidget(btnExecuta);
    sqlBar->addStretch(1);
    sqlLayout->addLayout(sqlBar);
    SQLEditor = new QPlainTextEdit(boxSql);
    SQLEditor->setObjectName(QStringLiteral("SQLEditor"));
    SQLEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    SQLEditor->setFont(mono);
    m_highlighter = new TSQLHighlighter(SQLEditor->document());
    sqlLayout->addWidget(SQLEditor);
    rightLayout->addWidget(boxSql, 1);
    auto* boxDados = new QGroupBox(QStringLiteral("Dados"), right);
    auto* dadosLayout = new QVBoxLayout(boxDados);
    gridDados = new TKxDbGrid(boxDados);
    gridDados->setObjectName(QStringLiteral("gridDados"));
    gridDados->SetDataSource(m_dsPreview);
    dadosLayout->addWidget(gridDados);
    rightLayout->addWidget(boxDados, 1);
    splitter->setStretchFactor(1, 2);

    auto* bar = static_cast<QHBoxLayout*>(pnlTop->layout());
    btnOk = new QPushButton(QStringLiteral("&OK"), pnlTop);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlTop);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    bar->addWidget(btnOk);
    bar->addWidget(btnCancelar);

    connect(edGroupName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_group && !m_preenchendo)
            m_group->SetName(text.trimmed());
    });
    connect(btnAddDS, &QToolButton::clicked, this, [this] { Executa([this] { AdicionaDataSet(); }); });
    connect(btnDelDS, &QToolButton::clicked, this, [this] { Executa([this] { ExcluiDataSet(); }); });
    connect(ListDS, &QTreeWidget::currentItemChanged, this, [this] {
        Executa([this] { SelecionaDataSet(ListDS->indexOfTopLevelItem(ListDS->currentItem())); });
    });
    connect(SQLEditor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_preenchendo)
            return;
        if (TDataSetSpecification* dataSet = DataSetSelecionado())
            dataSet->SQL = SQLEditor->toPlainText();
    });
    connect(btnExecuta, &QPushButton::clicked, this, [this] { Executa([this] { ExecutaSQL(); }); });
    connect(btnCampos, &QToolButton::clicked, this, [this] { Executa([this] { AtualizaCampos(); }); });
    connect(ListFLD, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        Executa([this, item] { AlteraDescricao(ListFLD->indexOfTopLevelItem(item)); });
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { Executa([this] { Confirma(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDataSetGroupEditor::~TfrmDataSetGroupEditor()
{
    // The lists empty themselves as they go: nothing may reach the handlers then.
    const auto filhos = findChildren<QObject*>();
    for (QObject* filho : filhos)
        disconnect(filho, nullptr, this, nullptr);
    m_dsPreview->SetDataSet(nullptr);
}

void TfrmDataSetGroupEditor::Executa(const std::function<void()>& action)
{
    KxProtege([&] {
        action();
    });
}

void TfrmDataSetGroupEditor::SetGroup(TDataSetGroup* group)
{
    m_group = group;
    m_preenchendo = true;
    // A group never named answers a made-up ID for its name: the edit shows it blank.
    static const QRegularExpression gerado(QStringLiteral("^ID_[0-9A-F]{32}$"));
    const QString nome = group ? group->GetName() : QString();
    edGroupName->setText(gerado.match(nome).hasMatch() ? QString() : nome);
    m_preenchendo = false;
    PreencheDataSets();
}

void TfrmDataSetGroupEditor::SetConnection(TKxConnection* connection)
{
    m_preview->Close();
    m_preview->SetConnection(connection);
}

TDataSetSpecification* TfrmDataSetGroupEditor::DataSetSelecionado() const
{
    const int index = ListDS->indexOfTopLevelItem(ListDS->currentItem());
    if (!m_group || index < 0 || index >= m_group->DataSetCount())
        return nullptr;
    return m_group->GetDataSet(index);
}

void TfrmDataSetGroupEditor::PreencheDataSets()
{
    m_preenchendo = true;
    ListDS->clear();
    ListFLD->clear();
    SQLEditor->clear();
    if (m_group) {
        for (int i = 0; i < m_group->DataSetCount(); ++i)
            ListDS->addTopLevelItem(new QTreeWidgetItem(QStringList{m_group->GetDataSet(i)->GetName()}));
    }
    m_preenchendo = false;
}

void TfrmDataSetGroupEditor::PreencheCampos()
{
    ListFLD->clear();
    TDataSetSpecification* dataSet = DataSetSelecionado();
    if (!dataSet)
        return;
    for (int i = 0; i < dataSet->Fields()->Count(); ++i) {
        const TFieldSpecification* field = dataSet->GetField(i);
        ListFLD->addTopLevelItem(new QTreeWidgetItem(QStringList{field->GetFieldName(), field->Description}));
    }
}

void TfrmDataSetGroupEditor::AdicionaDataSet()
{
    if (!m_group)
        return;
    const QString nome = layoutdesigner::Hooks().PedeTexto(QStringLiteral("Nome do dataset"),
                                                           QStringLiteral("Informe o nome do dataset"), QString(),
                                                           nullptr);
    if (nome.isEmpty())
        return;
    if (m_group->FindDataSet(nome))
        throw EKxError(QStringLiteral("-Já existe um dataset com este nome"));
    m_group->AddDataSet(nome);
    PreencheDataSets();
}

void TfrmDataSetGroupEditor::ExcluiDataSet()
{
    TDataSetSpecification* dataSet = DataSetSelecionado();
    if (!dataSet || Pergunta(QStringLiteral("Deseja excluir este dataset?")) != IDYES)
        return;
    m_group->DataSets()->Remove(dataSet);
    delete dataSet;
    PreencheDataSets();
}

void TfrmDataSetGroupEditor::SelecionaDataSet(int index)
{
    if (!m_group || index < 0 || index >= m_group->DataSetCount())
        return;
    if (ListDS->indexOfTopLevelItem(ListDS->currentItem()) != index) {
        ListDS->setCurrentItem(ListDS->topLevelItem(index));  // comes back here through the signal
        return;
    }
    m_preenchendo = true;
    SQLEditor->setPlainText(m_group->GetDataSet(index)->SQL);
    m_preenchendo = false;
    PreencheCampos();
}

void TfrmDataSetGroupEditor::ExecutaSQL()
{
    m_preview->Run(SQLEditor->toPlainText());
    gridDados->RebuildColumns();
}

void TfrmDataSetGroupEditor::AtualizaCampos()
{
    TDataSetSpecification* dataSet = DataSetSelecionado();
    if (!dataSet)
        return;
    ExecutaSQL();
    QStringList columns;
    for (int i = 0; i < m_preview->FieldCount(); ++i)
        columns << m_preview->Fields(i)->FieldName();
    TFieldSpecificationList* fields = dataSet->Fields();
    for (const QString& column : std::as_const(columns)) {
        if (fields->IndexOfName(column) < 0)
            fields->Add(column, column);
    }
    for (int i = fields->Count() - 1; i >= 0; --i) {
        TFieldSpecification* field = fields->GetField(i);
        const bool kept = std::any_of(columns.cbegin(), columns.cend(), [field](const QString& column) {
            return column.compare(field->GetFieldName(), Qt::CaseInsensitive) == 0;
        });
        if (!kept) {
            fields->Remove(field);
            delete field;
        }
    }
    PreencheCampos();
}

void TfrmDataSetGroupEditor::AlteraDescricao(int row)
{
    TDataSetSpecification* dataSet = DataSetSelecionado();
    if (!dataSet || row < 0 || row >= dataSet->Fields()->Count())
        return;
    TFieldSpecification* field = dataSet->GetField(row);
    bool confirmado = false;
    const QString answer = layoutdesigner::Hooks().PedeTexto(QStringLiteral("Alterar descrição do campo"),
                                                             QStringLiteral("Digite a descrição"), field->Description,
                                                             &confirmado);
    if (confirmado)
        field->Description = answer;
    ListFLD->topLevelItem(row)->setText(1, field->Description);
}

void TfrmDataSetGroupEditor::Confirma()
{
    // A group without a name would be stored under a made-up one.
    if (edGroupName->text().trimmed().isEmpty()) {
        edGroupName->setFocus();
        throw EKxError(QStringLiteral("-Informe o nome do grupo de dados."));
    }
    accept();
}
